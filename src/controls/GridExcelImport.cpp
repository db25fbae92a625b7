#include "controls/GridExcelImport.h"

#include <algorithm>

#include "rtl/FileSystem.h"

namespace {
constexpr uint64_t kMaxLinkArea = 1u << 16;
}  // namespace

std::string ImportCellText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    size_t b = 0, e = out.size();
    while (b < e && blank(out[b])) ++b;
    while (e > b && blank(out[e - 1])) --e;
    return out.substr(b, e - b);
}

void TAdvGridExcelImport::Import(const std::string& fileName) {
    const auto bytes = rtl::ReadWholeFile(fileName);
    Fill(wb::ReadWorkbook(bytes).active);
}

void TAdvGridExcelImport::Fill(const wb::Sheet& sheet) {
    if (!Grid) return;
    Grid->ClearCells();
    if (sheet.lastRow > 1) Grid->SetRowCount(static_cast<int>(sheet.lastRow) + GridStartRow);
    if (sheet.lastCol > 1) Grid->SetColCount(static_cast<int>(sheet.lastCol) + GridStartCol);
    for (const auto& cell : sheet.cells) {
        if (cell.row >= sheet.lastRow || cell.col >= sheet.lastCol) continue;
        Grid->SetCells(static_cast<int>(cell.col) + GridStartCol,
                       static_cast<int>(cell.row) + GridStartRow, ImportCellText(cell.text));
    }
    auto wrap = [&](const wb::Hyperlink& link, uint32_t r, uint32_t c) {
        const int col = static_cast<int>(c) + GridStartCol;
        const int row = static_cast<int>(r) + GridStartRow;
        Grid->SetCells(col, row,
                       "<a href = \"" + link.target + "\">" + Grid->Cells(col, row) + "</a>");
    };
    for (const auto& link : sheet.hyperlinks) {
        const uint32_t lastRow = std::min(link.lastRow, sheet.lastRow - 1);
        const uint32_t lastCol = std::min(link.lastCol, sheet.lastCol - 1);
        if (sheet.lastRow == 0 || link.firstRow > lastRow || link.firstCol > lastCol) continue;
        const uint64_t area = uint64_t{lastRow - link.firstRow + 1} * (lastCol - link.firstCol + 1);
        if (area <= kMaxLinkArea) {
            for (uint32_t r = link.firstRow; r <= lastRow; ++r)
                for (uint32_t c = link.firstCol; c <= lastCol; ++c) wrap(link, r, c);
            continue;
        }
        // A link over a huge range: the empty cells in it stay empty rather than filling the
        // table with millions of bare link elements.
        for (const auto& cell : sheet.cells)
            if (cell.row >= link.firstRow && cell.row <= lastRow && cell.col >= link.firstCol &&
                cell.col <= lastCol)
                wrap(link, cell.row, cell.col);
    }
}
