#pragma once
// The cells and hyperlinks of one SpreadsheetML worksheet part.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "workbook/Workbook.h"
#include "workbook/ooxml/Package.h"
#include "workbook/ooxml/Styles.h"

namespace wb::ooxml {

struct SheetContext {
    const std::vector<std::string>& sharedStrings;
    const Styles& styles;
    bool date1904 = false;
};

// Fills `sheet` (whose name is already set) from a worksheet or macro-sheet part.
// Throws rtl::EWorkbookDamaged on a cell position or string index outside the file's bounds.
void ReadWorksheet(const pugi::xml_document& doc, const std::vector<Relationship>& sheetRels,
                   const SheetContext& context, Sheet& sheet);

// The serial day number of an ISO 8601 date-time ("2024-01-31T12:00:00Z") in the given date
// system; nullopt when the text is no such date.
std::optional<double> IsoDateSerial(std::string_view text, bool date1904);

}  // namespace wb::ooxml
