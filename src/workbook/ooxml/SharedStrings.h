#pragma once
// String items of SpreadsheetML: the shared-string table and inline strings.
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace wb::ooxml {

// The text of a string item (<si> or <is>): plain or rich-text runs joined, phonetic runs
// left out, _xHHHH_ escapes decoded.
std::string StringItemText(pugi::xml_node item);

// Every item of a sharedStrings part, in order.
std::vector<std::string> ReadSharedStrings(const pugi::xml_document& doc);

}  // namespace wb::ooxml
