#include "workbook/ooxml/Package.h"

#include <glib.h>

#include "rtl/Exceptions.h"
#include "workbook/ooxml/Xml.h"

namespace wb::ooxml {

namespace {

std::string PercentDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && g_ascii_xdigit_value(s[i + 1]) >= 0 &&
            g_ascii_xdigit_value(s[i + 2]) >= 0) {
            out.push_back(static_cast<char>(g_ascii_xdigit_value(s[i + 1]) * 16 +
                                            g_ascii_xdigit_value(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// "https://...", "mailto:...": a target that names its own scheme is never a part, whatever
// the writer put as its mode.
bool HasScheme(std::string_view target) {
    size_t i = 0;
    while (i < target.size() && g_ascii_isalpha(target[i])) ++i;
    return i > 1 && i < target.size() && target[i] == ':';
}

std::string RelsPartOf(std::string_view sourcePart) {
    const size_t slash = sourcePart.rfind('/');
    if (slash == std::string_view::npos) return "_rels/" + std::string(sourcePart) + ".rels";
    return std::string(sourcePart.substr(0, slash + 1)) + "_rels/" +
           std::string(sourcePart.substr(slash + 1)) + ".rels";
}

}  // namespace

std::string ResolveTarget(std::string_view sourcePart, std::string_view target) {
    std::string path = PercentDecode(target);
    if (const size_t cut = path.find_first_of("#?"); cut != std::string::npos) path.resize(cut);
    std::string base;
    if (path.empty() || path[0] != '/') {
        const size_t slash = sourcePart.rfind('/');
        if (slash != std::string_view::npos) base = std::string(sourcePart.substr(0, slash + 1));
    }
    std::vector<std::string> parts;
    const std::string full = base + path;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find_first_of("/\\", start);
        if (end == std::string::npos) end = full.size();
        const std::string segment = full.substr(start, end - start);
        if (segment == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!segment.empty() && segment != ".") {
            parts.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

bool LoadPartIfPresent(const ZipPackage& zip, std::string_view partName, pugi::xml_document& doc) {
    const auto bytes = zip.ReadPart(partName);
    if (!bytes) return false;
    LoadXml(doc, *bytes, partName);
    return true;
}

void LoadPart(const ZipPackage& zip, std::string_view partName, pugi::xml_document& doc) {
    if (!LoadPartIfPresent(zip, partName, doc)) {
        throw rtl::EWorkbookDamaged("The package part \"" + std::string(partName) +
                                    "\" is missing.");
    }
}

std::vector<Relationship> ReadRelationships(const ZipPackage& zip, std::string_view sourcePart) {
    std::vector<Relationship> rels;
    const std::string relsPart = RelsPartOf(sourcePart);
    pugi::xml_document doc;
    if (!LoadPartIfPresent(zip, relsPart, doc)) return rels;
    for (pugi::xml_node node : doc.document_element().children()) {
        if (!IsNamed(node, "Relationship")) continue;
        Relationship rel;
        rel.id = Attr(node, "Id").value();
        rel.type = Attr(node, "Type").value();
        rel.external = std::string_view(Attr(node, "TargetMode").value()) == "External" ||
                       HasScheme(Attr(node, "Target").value());
        const std::string_view target = Attr(node, "Target").value();
        rel.target = rel.external ? std::string(target) : ResolveTarget(sourcePart, target);
        rels.push_back(std::move(rel));
    }
    return rels;
}

bool HasType(const Relationship& rel, std::string_view kind) {
    const std::string_view type(rel.type);
    return type.size() > kind.size() && type.ends_with(kind) &&
           type[type.size() - kind.size() - 1] == '/';
}

}  // namespace wb::ooxml
