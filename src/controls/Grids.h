#pragma once
// Grid of text cells with a background colour per cell.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/Controls.h"

class TAdvStringGrid : public TControl {
    static uint64_t Key(int col, int row) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(row)) << 32) |
               static_cast<uint32_t>(col);
    }

public:
    using TControl::TControl;

    int FixedRows = 1;
    int FixedCols = 1;
    int DefaultColWidth = 64;
    int DefaultRowHeight = 16;
    bool Editing = false;  // the user may edit non-fixed cells in place
    bool ScrollBars = true;

    int RowCount() const { return rowCount_; }
    void SetRowCount(int rows);
    int ColCount() const { return colCount_; }
    void SetColCount(int cols);
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);

    // The cell store keeps text and colour independently of the row and column counts.
    std::string Cells(int col, int row) const;
    void SetCells(int col, int row, std::string text);
    // One cell of the store. The store keeps its cells in key order (row, then column) in one
    // block: a sheet is placed in that order, so filling appends, and a lookup is a binary
    // search.
    struct TCell {
        TCell(int col, int row, std::string cellText)
            : key(Key(col, row)), text(std::move(cellText)) {}
        uint64_t key;
        std::string text;
        TColor color = clNone;
    };
    // Many cells at once, as a whole sheet is placed: `cells` in row order, then column order,
    // each at most once, none coloured. A cell already stored keeps its colour.
    void SetCellsInOrder(std::vector<TCell> cells);
    // clNone for a cell never coloured.
    TColor Colors(int col, int row) const;
    void ColorRect(int col1, int row1, int col2, int row2, TColor color);
    // Empties every cell's text, keeping the size.
    void ClearCells();
    // Number of cells that hold a text or a colour.
    size_t StoredCells() const { return cells_.size(); }

    void UserSetCell(int col, int row, std::string text);

private:
    const TCell* Find(int col, int row) const;
    TCell& At(int col, int row);
    int rowCount_ = 5;
    int colCount_ = 5;
    std::vector<int> colWidths_;
    std::vector<TCell> cells_;
};
