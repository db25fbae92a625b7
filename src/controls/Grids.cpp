#include "controls/Grids.h"

#include <algorithm>

void TAdvStringGrid::SetRowCount(int rows) {
    if (rows == rowCount_) return;
    rowCount_ = std::max(rows, 0);
    Notify(TChange::RowCount);
}

void TAdvStringGrid::SetColCount(int cols) {
    if (cols == colCount_) return;
    colCount_ = std::max(cols, 0);
    Notify(TChange::ColCount);
}

int TAdvStringGrid::ColWidths(int col) const {
    return col >= 0 && col < static_cast<int>(colWidths_.size())
               ? colWidths_[static_cast<size_t>(col)]
               : DefaultColWidth;
}

void TAdvStringGrid::SetColWidths(int col, int width) {
    if (col < 0) return;
    if (col >= static_cast<int>(colWidths_.size()))
        colWidths_.resize(static_cast<size_t>(col) + 1, DefaultColWidth);
    colWidths_[static_cast<size_t>(col)] = width;
    Notify(TChange::ColWidth, col);
}

std::string TAdvStringGrid::Cells(int col, int row) const {
    auto it = cells_.find(Key(col, row));
    return it == cells_.end() ? std::string() : it->second.text;
}

void TAdvStringGrid::SetCells(int col, int row, std::string text) {
    if (col < 0 || row < 0) return;
    cells_[Key(col, row)].text = std::move(text);
    Notify(TChange::Cell, col, row);
}

TColor TAdvStringGrid::Colors(int col, int row) const {
    auto it = cells_.find(Key(col, row));
    return it == cells_.end() ? clNone : it->second.color;
}

void TAdvStringGrid::ColorRect(int col1, int row1, int col2, int row2, TColor color) {
    for (int r = std::max(row1, 0); r <= row2; ++r)
        for (int c = std::max(col1, 0); c <= col2; ++c) {
            cells_[Key(c, r)].color = color;
            Notify(TChange::Cell, c, r);
        }
}

void TAdvStringGrid::ClearCells() {
    for (auto it = cells_.begin(); it != cells_.end();) {
        it->second.text.clear();
        it = it->second.color == clNone ? cells_.erase(it) : std::next(it);
    }
    Notify(TChange::Cell, -1, -1);
}

void TAdvStringGrid::UserSetCell(int col, int row, std::string text) {
    if (col < FixedCols || row < FixedRows || !Editing) return;
    cells_[Key(col, row)].text = std::move(text);
}
