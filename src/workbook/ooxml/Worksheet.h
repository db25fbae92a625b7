#pragma once
// The cells and hyperlinks of one SpreadsheetML worksheet part.
#include <string>
#include <vector>

#include "workbook/Workbook.h"
#include "workbook/ooxml/Package.h"
#include "workbook/ooxml/Styles.h"

namespace wb::ooxml {

struct SheetContext {
    const std::vector<std::string>& sharedStrings;
    const Styles& styles;
    bool date1904 = false;
};

// Fills `sheet` (whose name is already set) from the worksheet or macro-sheet part `partName`,
// streamed as it inflates so that memory follows the cells, not the part's size.
// Throws rtl::EWorkbookDamaged when the part is missing or not XML, and on a cell position or
// string index outside the file's bounds.
void ReadWorksheet(const ZipPackage& zip, const std::string& partName, const SheetContext& context,
                   Sheet& sheet);

// The serial day number of an ISO 8601 date-time ("2024-01-31T12:00:00Z") in the given date
// system; nullopt when the text is no such date.
std::optional<double> IsoDateSerial(std::string_view text, bool date1904);

}  // namespace wb::ooxml
