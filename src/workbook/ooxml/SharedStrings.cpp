#include "workbook/ooxml/SharedStrings.h"

#include "workbook/ooxml/Xml.h"

namespace wb::ooxml {

namespace {

void AppendRunText(pugi::xml_node node, std::string& out) {
    for (pugi::xml_node child : node.children()) {
        if (IsNamed(child, "t")) {
            out += child.text().get();
        } else if (IsNamed(child, "r")) {
            AppendRunText(child, out);  // a run holds its own <t>
        }
        // <rPh> (phonetic guide) and <phoneticPr> are not part of the shown text.
    }
}

}  // namespace

std::string StringItemText(pugi::xml_node item) {
    std::string raw;
    AppendRunText(item, raw);
    return DecodeEscapes(raw);
}

std::vector<std::string> ReadSharedStrings(const pugi::xml_document& doc) {
    std::vector<std::string> strings;
    for (pugi::xml_node si : doc.document_element().children()) {
        if (IsNamed(si, "si")) strings.push_back(StringItemText(si));
    }
    return strings;
}

}  // namespace wb::ooxml
