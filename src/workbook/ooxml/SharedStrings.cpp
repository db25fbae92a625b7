#include "workbook/ooxml/SharedStrings.h"

#include "workbook/ooxml/Xml.h"

namespace wb::ooxml {

namespace {

// Runs are one level deep; text nested any deeper is no part of the item.
void AppendTexts(pugi::xml_node node, std::string& out) {
    for (pugi::xml_node child : node.children()) {
        if (IsNamed(child, "t")) out += child.text().get();
    }
}

}  // namespace

std::string StringItemText(pugi::xml_node item) {
    std::string raw;
    // <rPh> (phonetic guide) and <phoneticPr> are not part of the shown text.
    for (pugi::xml_node child : item.children()) {
        if (IsNamed(child, "t")) raw += child.text().get();
        if (IsNamed(child, "r")) AppendTexts(child, raw);
    }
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
