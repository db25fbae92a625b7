#include "workbook/ooxml/Xml.h"

#include <cstring>

#include <glib.h>

#include "rtl/Exceptions.h"

namespace wb::ooxml {

namespace {

// The code unit of an escape "_xHHHH_" starting at `pos`, or -1.
long EscapeAt(std::string_view text, size_t pos) {
    if (text.size() - pos < 7 || text[pos] != '_' || text[pos + 1] != 'x' || text[pos + 6] != '_') {
        return -1;
    }
    long unit = 0;
    for (size_t i = pos + 2; i < pos + 6; ++i) {
        const int h = g_ascii_xdigit_value(text[i]);
        if (h < 0) return -1;
        unit = unit * 16 + h;
    }
    return unit;
}

void AppendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

void LoadXml(pugi::xml_document& doc, std::span<const std::byte> bytes, std::string_view partName) {
    // Whitespace-only text is kept where it is an element's only content: <t> </t> is a blank.
    const unsigned options =
        pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype;
    const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size(), options);
    if (!result) {
        throw rtl::EWorkbookDamaged("The part \"" + std::string(partName) +
                                    "\" is not valid XML (" + result.description() + " at offset " +
                                    std::to_string(result.offset) + ").");
    }
    for (pugi::xml_node node : doc.children()) {
        if (node.type() == pugi::node_doctype) {
            throw rtl::EWorkbookDamaged("The part \"" + std::string(partName) +
                                        "\" declares a document type; DTDs and entities are "
                                        "not accepted.");
        }
    }
    if (!doc.document_element()) {
        throw rtl::EWorkbookDamaged("The part \"" + std::string(partName) +
                                    "\" holds no XML element.");
    }
}

std::string_view LocalName(const char* qualifiedName) {
    const std::string_view name(qualifiedName);
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsNamed(pugi::xml_node node, std::string_view localName) {
    return node.type() == pugi::node_element && LocalName(node.name()) == localName;
}

pugi::xml_node Child(pugi::xml_node node, std::string_view localName) {
    for (pugi::xml_node child : node.children()) {
        if (IsNamed(child, localName)) return child;
    }
    return {};
}

pugi::xml_attribute Attr(pugi::xml_node node, std::string_view localName) {
    for (pugi::xml_attribute attr : node.attributes()) {
        const std::string_view name(attr.name());
        if (name == "xmlns" || name.starts_with("xmlns:")) continue;
        if (LocalName(attr.name()) == localName) return attr;
    }
    return {};
}

std::string_view NamespaceOf(pugi::xml_node node) {
    const std::string_view name(node.name());
    const size_t colon = name.find(':');
    const std::string declaration =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (pugi::xml_attribute a = n.attribute(declaration.c_str())) return a.value();
    }
    return {};
}

std::string DecodeEscapes(std::string_view text) {
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const long unit = EscapeAt(text, i);
        if (unit < 0) {
            out.push_back(text[i++]);
            continue;
        }
        i += 7;
        unsigned long cp = static_cast<unsigned long>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const long low = i < text.size() ? EscapeAt(text, i) : -1;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((static_cast<unsigned long>(unit) - 0xD800) << 10) +
                     (static_cast<unsigned long>(low) - 0xDC00);
                i += 7;
            } else {
                cp = 0xFFFD;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace wb::ooxml
