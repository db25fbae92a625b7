#pragma once
// A worksheet part parsed as it inflates, through libxml2's SAX push parser: the part is never
// held whole, so a sheet of a million cells takes the memory of its cells and no more.
#include "workbook/Zip.h"
#include "workbook/ooxml/SheetXml.h"

namespace wb::ooxml {

// Delivers the rows, cells and links of the part to `sink`. False, and what was delivered is
// to be thrown away, for a part this parser cannot vouch to read as pugixml reads every other
// part: not well-formed, in an encoding other than UTF-8, declaring a document type, holding
// CDATA where text is taken, or not inflatable.
bool StreamSheetXml(ZipPackage::PartReader& part, SheetXmlSink& sink);

}  // namespace wb::ooxml
