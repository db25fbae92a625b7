#pragma once
// XML parts of a package through pugixml: no DTD accepted, elements and attributes matched by
// local name so that any namespace prefix works.
#include <pugixml.hpp>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace wb::ooxml {

// Parses `bytes` into `doc`. Throws rtl::EWorkbookDamaged naming `partName` when the part is
// not well-formed XML or declares a document type (entity expansion is never wanted here).
void LoadXml(pugi::xml_document& doc, std::span<const std::byte> bytes, std::string_view partName);

// The name without its namespace prefix.
std::string_view LocalName(const char* qualifiedName);

bool IsNamed(pugi::xml_node node, std::string_view localName);

// The first child element with that local name; an empty node when there is none.
pugi::xml_node Child(pugi::xml_node node, std::string_view localName);

// The attribute with that local name (namespace declarations excluded); empty when absent.
pugi::xml_attribute Attr(pugi::xml_node node, std::string_view localName);

// The namespace URI of the element's prefix, from the declarations in scope.
std::string_view NamespaceOf(pugi::xml_node node);

// Text with the spreadsheet's _xHHHH_ escapes decoded (UTF-16 code units, pairs combined).
std::string DecodeEscapes(std::string_view text);

}  // namespace wb::ooxml
