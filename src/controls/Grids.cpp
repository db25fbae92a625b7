#include "controls/Grids.h"

#include <algorithm>
#include <iterator>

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

namespace {

// Where the cell of `key` is, or would be inserted, in a store kept in key order.
template <class Cells>
auto Position(Cells& cells, uint64_t key) {
    return std::lower_bound(
        cells.begin(), cells.end(), key,
        [](const TAdvStringGrid::TCell& cell, uint64_t k) { return cell.key < k; });
}

}  // namespace

const TAdvStringGrid::TCell* TAdvStringGrid::Find(int col, int row) const {
    const uint64_t key = Key(col, row);
    auto it = Position(cells_, key);
    return it != cells_.end() && it->key == key ? &*it : nullptr;
}

TAdvStringGrid::TCell& TAdvStringGrid::At(int col, int row) {
    const uint64_t key = Key(col, row);
    if (cells_.empty() || cells_.back().key < key) return cells_.emplace_back(col, row, "");
    auto it = Position(cells_, key);
    if (it == cells_.end() || it->key != key) it = cells_.insert(it, TCell(col, row, ""));
    return *it;
}

std::string TAdvStringGrid::Cells(int col, int row) const {
    const TCell* cell = Find(col, row);
    return cell ? cell->text : std::string();
}

void TAdvStringGrid::SetCells(int col, int row, std::string text) {
    if (col < 0 || row < 0) return;
    At(col, row).text = std::move(text);
    Notify(TChange::Cell, col, row);
}

void TAdvStringGrid::SetCellsInOrder(std::vector<TCell> cells) {
    if (cells_.empty()) {
        cells_ = std::move(cells);
    } else {
        std::vector<TCell> merged;
        merged.reserve(cells_.size() + cells.size());
        auto kept = cells_.begin();
        for (TCell& cell : cells) {
            while (kept != cells_.end() && kept->key < cell.key)
                merged.push_back(std::move(*kept++));
            if (kept != cells_.end() && kept->key == cell.key) cell.color = (kept++)->color;
            merged.push_back(std::move(cell));
        }
        std::move(kept, cells_.end(), std::back_inserter(merged));
        cells_ = std::move(merged);
    }
    Notify(TChange::Cell, -1, -1);
}

TColor TAdvStringGrid::Colors(int col, int row) const {
    const TCell* cell = Find(col, row);
    return cell ? cell->color : clNone;
}

void TAdvStringGrid::ColorRect(int col1, int row1, int col2, int row2, TColor color) {
    for (int r = std::max(row1, 0); r <= row2; ++r)
        for (int c = std::max(col1, 0); c <= col2; ++c) {
            At(c, r).color = color;
            Notify(TChange::Cell, c, r);
        }
}

void TAdvStringGrid::ClearCells() {
    std::erase_if(cells_, [](const TCell& cell) { return cell.color == clNone; });
    for (TCell& cell : cells_) cell.text.clear();
    Notify(TChange::Cell, -1, -1);
}

void TAdvStringGrid::UserSetCell(int col, int row, std::string text) {
    if (col < FixedCols || row < FixedRows || !Editing) return;
    At(col, row).text = std::move(text);
}
