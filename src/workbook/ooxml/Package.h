#pragma once
// Parts and relationships of an Open Packaging Conventions package.
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "workbook/Zip.h"

namespace wb::ooxml {

struct Relationship {
    std::string id;
    std::string type;
    std::string target;  // a part name without leading "/", or the URI as written when external
    bool external = false;
};

// The relationships of `sourcePart` ("" for the package itself), read from its .rels part;
// empty when that part is absent. Internal targets are resolved to part names.
std::vector<Relationship> ReadRelationships(const ZipPackage& zip, std::string_view sourcePart);

// Whether the relationship's type ends with "/<kind>" (transitional and strict URIs both).
bool HasType(const Relationship& rel, std::string_view kind);

// A part name from a target relative to `sourcePart` ("/" rooted targets are absolute;
// %XX escapes decoded, "." and ".." folded).
std::string ResolveTarget(std::string_view sourcePart, std::string_view target);

// Reads and parses an XML part. Throws rtl::EWorkbookDamaged when missing or malformed.
void LoadPart(const ZipPackage& zip, std::string_view partName, pugi::xml_document& doc);

// The same for a part that may be absent: false, `doc` untouched, when it is.
bool LoadPartIfPresent(const ZipPackage& zip, std::string_view partName, pugi::xml_document& doc);

}  // namespace wb::ooxml
