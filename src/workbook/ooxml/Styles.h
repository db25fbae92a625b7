#pragma once
// The number format of each cell style of a styles part.
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace wb::ooxml {

class Styles {
public:
    Styles() = default;  // no styles part: every cell is General
    explicit Styles(const pugi::xml_document& doc);

    // The format code of cell style `xf` (the cell's s attribute); "General" when unknown.
    std::string_view FormatOf(size_t xf) const;

private:
    std::vector<std::string> formats_;  // by xf index
};

}  // namespace wb::ooxml
