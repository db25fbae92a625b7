#include "workbook/ooxml/Styles.h"

#include <charconv>
#include <map>

#include "workbook/NumberFormat.h"
#include "workbook/ooxml/Xml.h"

namespace wb::ooxml {

namespace {

constexpr std::string_view kGeneral = "General";

int ToInt(const char* text, int fallback) {
    const std::string_view s(text);
    int value = fallback;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() ? value : fallback;
}

}  // namespace

Styles::Styles(const pugi::xml_document& doc) {
    const pugi::xml_node root = doc.document_element();
    std::map<int, std::string> custom;
    for (pugi::xml_node fmt : Child(root, "numFmts").children()) {
        if (!IsNamed(fmt, "numFmt")) continue;
        custom[ToInt(Attr(fmt, "numFmtId").value(), -1)] = Attr(fmt, "formatCode").value();
    }
    for (pugi::xml_node xf : Child(root, "cellXfs").children()) {
        if (!IsNamed(xf, "xf")) continue;
        const int id = ToInt(Attr(xf, "numFmtId").value(), 0);
        std::string format;
        if (const auto it = custom.find(id); it != custom.end()) {
            format = it->second;
        } else {
            format = std::string(BuiltinNumberFormat(id));
        }
        formats_.push_back(format.empty() ? std::string(kGeneral) : format);
    }
}

std::string_view Styles::FormatOf(size_t xf) const {
    return xf < formats_.size() ? std::string_view(formats_[xf]) : kGeneral;
}

}  // namespace wb::ooxml
