#pragma once
// The spreadsheet reader behind the translation import: recognises the format from the
// content, selects the sheet stored as active and gives each used cell's displayed text.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace wb {

// One cell that has a value. Row and column count from 0 (sheet A1 is 0,0).
struct CellText {
    uint32_t row = 0;
    uint32_t col = 0;
    // UTF-8 text as the cell displays it: constants through their number format, a formula as
    // its formula text with a leading "=". Line breaks and surrounding blanks as stored.
    std::string text;
};

// A hyperlink over a range of cells (inclusive, counted from 0).
struct Hyperlink {
    uint32_t firstRow = 0, firstCol = 0, lastRow = 0, lastCol = 0;
    std::string target;
};

struct Sheet {
    std::string name;
    // Last used row and column, counted from 1; 0 for an empty sheet.
    uint32_t lastRow = 0;
    uint32_t lastCol = 0;
    std::vector<CellText> cells;
    std::vector<Hyperlink> hyperlinks;
};

// Puts `cells` in row, then column order, keeping the order of cells at the same position.
// Writers store cells in order, so only a list that is not gets sorted.
void SortCells(std::vector<CellText>& cells);

// The same, with each position once: a cell given twice keeps its later text, as writing it
// twice would. The list is compacted where it lies.
void OrderCells(std::vector<CellText>& cells);

struct Workbook {
    std::vector<std::string> sheetNames;  // every sheet in workbook order (empty for BIFF2-4)
    size_t activeIndex = 0;               // position of the active sheet in that order
    Sheet active;                         // the active sheet's cells
};

// Reads a whole workbook file held in memory. Throws rtl::EWorkbookError (or its
// EWorkbookDamaged subclass) with the reader's message; never reads outside `data`.
Workbook ReadWorkbook(std::span<const std::byte> data);

}  // namespace wb
