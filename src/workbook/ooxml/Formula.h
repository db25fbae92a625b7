#pragma once
// Formula text as a cell shows it, and the expansion of shared formulas.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wb::ooxml {

struct CellRef {
    uint32_t row = 0;  // from 0
    uint32_t col = 0;  // from 0
};

constexpr uint32_t kMaxRows = 1048576;
constexpr uint32_t kMaxCols = 16384;

// "B3" -> {2, 1}; nullopt for anything else or a position beyond the sheet.
std::optional<CellRef> ParseCellRef(std::string_view text);

// The formula as stored, prefixed for display: "SUM(A1:A3)" -> "=SUM(A1:A3)", with the
// future-function prefixes ("_xlfn.") that files carry but no user sees removed.
std::string DisplayFormula(std::string_view stored);

// The formula of a shared group's anchor moved by (rows, cols): relative A1 references shift,
// $-anchored parts, strings, sheet names, function names and defined names stay. A reference
// pushed off the sheet becomes #REF!.
std::string ShiftFormula(std::string_view formula, int64_t rows, int64_t cols);

}  // namespace wb::ooxml
