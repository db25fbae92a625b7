#include "workbook/ooxml/Ooxml.h"

#include <charconv>

#include "rtl/Exceptions.h"
#include "workbook/Zip.h"
#include "workbook/ooxml/Package.h"
#include "workbook/ooxml/SharedStrings.h"
#include "workbook/ooxml/Styles.h"
#include "workbook/ooxml/Worksheet.h"
#include "workbook/ooxml/Xml.h"

namespace wb::ooxml {

namespace {

constexpr std::string_view kTransitionalMain =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kStrictMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char a = s[s.size() - suffix.size() + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i]) return false;
    }
    return true;
}

bool IsTrue(std::string_view value) {
    return value == "1" || value == "true" || value == "on";
}

const Relationship* FindByType(const std::vector<Relationship>& rels, std::string_view kind) {
    for (const Relationship& rel : rels) {
        if (HasType(rel, kind) && !rel.external) return &rel;
    }
    return nullptr;
}

}  // namespace

Workbook ReadPackage(std::span<const std::byte> data) {
    const ZipPackage zip(data);
    // Every Office Open XML package starts from one of these two parts; an archive with
    // neither is some other kind of file that happens to be zipped (an OpenDocument
    // spreadsheet, an archive of text files).
    if (!zip.HasPart("[Content_Types].xml") && !zip.HasPart("_rels/.rels")) {
        throw rtl::EWorkbookError::NotSupported();
    }
    const std::vector<Relationship> packageRels = ReadRelationships(zip, "");
    if (packageRels.empty()) {
        throw rtl::EWorkbookDamaged(
            "The ZIP package has no relationships part (_rels/.rels): it is "
            "not an Office Open XML document.");
    }
    const Relationship* office = FindByType(packageRels, "officeDocument");
    if (!office) throw rtl::EWorkbookError::NotSupported();
    const std::string workbookPart = office->target;
    // A binary workbook (xlsb) is not read.
    if (EndsWithNoCase(workbookPart, ".bin")) throw rtl::EWorkbookError::NotSupported();

    pugi::xml_document workbookDoc;
    LoadPart(zip, workbookPart, workbookDoc);
    const pugi::xml_node root = workbookDoc.document_element();
    const std::string_view ns = NamespaceOf(root);
    if (!IsNamed(root, "workbook") || (ns != kTransitionalMain && ns != kStrictMain)) {
        throw rtl::EWorkbookError::NotSupported();
    }

    Workbook book;
    struct SheetEntry {
        std::string name;
        std::string relId;
    };
    std::vector<SheetEntry> sheets;
    for (pugi::xml_node sheet : Child(root, "sheets").children()) {
        if (!IsNamed(sheet, "sheet")) continue;
        sheets.push_back({Attr(sheet, "name").value(), Attr(sheet, "id").value()});
        book.sheetNames.push_back(sheets.back().name);
    }
    if (sheets.empty()) throw rtl::EWorkbookDamaged("The workbook holds no sheet.");
    const std::string_view tab =
        Attr(Child(Child(root, "bookViews"), "workbookView"), "activeTab").value();
    size_t active = 0;
    std::from_chars(tab.data(), tab.data() + tab.size(), active);
    book.activeIndex = active < sheets.size() ? active : 0;
    const bool date1904 = IsTrue(Attr(Child(root, "workbookPr"), "date1904").value());

    book.active.name = sheets[book.activeIndex].name;
    const std::vector<Relationship> workbookRels = ReadRelationships(zip, workbookPart);
    const Relationship* sheetRel = nullptr;
    for (const Relationship& rel : workbookRels) {
        if (rel.id == sheets[book.activeIndex].relId) sheetRel = &rel;
    }
    if (!sheetRel || sheetRel->external) {
        throw rtl::EWorkbookDamaged("The sheet \"" + book.active.name +
                                    "\" has no part in the package.");
    }
    // Chart and dialog sheets hold no cells.
    if (!HasType(*sheetRel, "worksheet") && !HasType(*sheetRel, "xlMacrosheet") &&
        !HasType(*sheetRel, "xlIntlMacrosheet")) {
        return book;
    }

    std::vector<std::string> sharedStrings;
    if (const Relationship* rel = FindByType(workbookRels, "sharedStrings")) {
        pugi::xml_document doc;
        if (LoadPartIfPresent(zip, rel->target, doc)) sharedStrings = ReadSharedStrings(doc);
    }
    Styles styles;
    if (const Relationship* rel = FindByType(workbookRels, "styles")) {
        pugi::xml_document doc;
        if (LoadPartIfPresent(zip, rel->target, doc)) styles = Styles(doc);
    }
    const SheetContext context{sharedStrings, styles, date1904};
    ReadWorksheet(zip, sheetRel->target, context, book.active);
    return book;
}

}  // namespace wb::ooxml
