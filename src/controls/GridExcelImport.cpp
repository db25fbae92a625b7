#include "controls/GridExcelImport.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <set>

#include "rtl/FileSystem.h"
#include "workbook/SheetText.h"

namespace {

constexpr std::string_view kLinkOpen = "<a href = \"", kLinkOpenEnd = "\">", kLinkClose = "</a>";

bool Blank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

// Trimming first gives the same text as converting the breaks first: the ends that go are
// blanks either way, and a break pair never straddles an end that stays.
std::string_view Trimmed(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && Blank(text[b])) ++b;
    while (e > b && Blank(text[e - 1])) --e;
    return text.substr(b, e - b);
}

bool LoneBreak(std::string_view text, size_t i) {
    if (text[i] == '\r') return i + 1 == text.size() || text[i + 1] != '\n';
    return text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
}

// Bytes that the table holds for a trimmed text: each lone CR or LF grows into CR LF.
size_t DeliveredSize(std::string_view trimmed) {
    size_t size = trimmed.size();
    for (size_t i = 0; i < trimmed.size(); ++i) size += LoneBreak(trimmed, i);
    return size;
}

void AppendDelivered(std::string& out, std::string_view trimmed) {
    for (size_t i = 0; i < trimmed.size(); ++i) {
        if (LoneBreak(trimmed, i))
            out += "\r\n";
        else
            out += trimmed[i];
    }
}

// In place where the text only loses its ends, so that a cell's text is not copied again.
void Deliver(std::string& text) {
    const std::string_view trimmed = Trimmed(text);
    const size_t size = DeliveredSize(trimmed);
    if (size == trimmed.size()) {
        const size_t begin = static_cast<size_t>(trimmed.data() - text.data());
        text.erase(begin + trimmed.size());
        text.erase(0, begin);
        return;
    }
    std::string out;
    out.reserve(size);
    AppendDelivered(out, trimmed);
    text = std::move(out);
}

// A hyperlink's range cut to the cells that the table keeps.
struct LinkSpan {
    uint32_t firstRow, lastRow, firstCol, lastCol;
    const std::string* target;
    size_t OpenSize() const { return kLinkOpen.size() + target->size() + kLinkOpenEnd.size(); }
};

// Places the cells and wraps the linked ones row by row. Every row visited holds a cell with
// text or lies under a link, and every link active in a row wraps at least one cell of it, so
// the work follows the text produced rather than the number of links times their area.
class LinkedFill {
public:
    LinkedFill(std::vector<wb::CellText>& cells, const std::vector<LinkSpan>& spans, int startCol,
               int startRow)
        : cells_(cells),
          spans_(spans),
          byStart_(spans.size()),
          startCol_(startCol),
          startRow_(startRow) {
        std::iota(byStart_.begin(), byStart_.end(), 0u);
        std::stable_sort(byStart_.begin(), byStart_.end(), [&](uint32_t a, uint32_t b) {
            return spans_[a].firstRow < spans_[b].firstRow;
        });
    }

    std::vector<TAdvStringGrid::TCell> Build() {
        // A first pass only counts, so that the cells are stored in one block of their size.
        counting_ = true;
        Sweep();
        out_.reserve(count_);
        counting_ = false;
        Sweep();
        return std::move(out_);
    }

private:
    static constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();

    void Sweep() {
        size_t nextStart = 0, t = 0;
        uint64_t row = 0;
        std::vector<uint32_t> active;
        while (true) {
            std::erase_if(active, [&](uint32_t s) { return spans_[s].lastRow < row; });
            if (active.empty()) {
                const uint64_t nextCell = t < cells_.size() ? cells_[t].row : kNone;
                const uint64_t nextLink =
                    nextStart < byStart_.size() ? spans_[byStart_[nextStart]].firstRow : kNone;
                row = std::min(nextCell, nextLink);
                if (row == kNone) break;
            }
            while (nextStart < byStart_.size() && spans_[byStart_[nextStart]].firstRow == row)
                active.push_back(byStart_[nextStart++]);
            size_t end = t;
            while (end < cells_.size() && cells_[end].row == row) ++end;
            Row(static_cast<uint32_t>(row), active, t, end);
            t = end;
            ++row;
        }
    }

    struct Edge {
        uint64_t col;
        uint32_t span;
        bool opens;
    };

    void Row(uint32_t row, const std::vector<uint32_t>& active, size_t t, size_t end) {
        edges_.clear();
        for (uint32_t s : active) {
            edges_.push_back({spans_[s].firstCol, s, true});
            edges_.push_back({uint64_t{spans_[s].lastCol} + 1, s, false});
        }
        std::sort(edges_.begin(), edges_.end(),
                  [](const Edge& a, const Edge& b) { return a.col < b.col; });
        std::set<uint32_t> covering;
        size_t openSize = 0;
        size_t e = 0;
        uint64_t col = 0;
        while (true) {
            if (covering.empty()) {
                col = std::min(e < edges_.size() ? edges_[e].col : kNone,
                               t < end ? cells_[t].col : kNone);
                if (col == kNone) break;
            }
            for (; e < edges_.size() && edges_[e].col == col; ++e) {
                const Edge& edge = edges_[e];
                if (edge.opens) {
                    covering.insert(edge.span);
                    openSize += spans_[edge.span].OpenSize();
                } else {
                    covering.erase(edge.span);
                    openSize -= spans_[edge.span].OpenSize();
                }
            }
            wb::CellText* cell = t < end && cells_[t].col == col ? &cells_[t++] : nullptr;
            if (!covering.empty() || cell)
                Emit(row, static_cast<uint32_t>(col), cell, covering, openSize);
            if (!covering.empty()) ++col;
        }
    }

    void Emit(uint32_t row, uint32_t col, wb::CellText* cell, const std::set<uint32_t>& covering,
              size_t openSize) {
        const int64_t tableCol = int64_t{col} + startCol_, tableRow = int64_t{row} + startRow_;
        if (tableCol < 0 || tableRow < 0) return;
        if (counting_) {
            ++count_;
            return;
        }
        std::string text;
        if (covering.empty()) {
            Deliver(cell->text);
            text = std::move(cell->text);
        } else {
            // The last link of the sheet is the outermost element.
            const std::string_view inner = cell ? Trimmed(cell->text) : std::string_view();
            text.reserve(openSize + DeliveredSize(inner) + covering.size() * kLinkClose.size());
            for (auto it = covering.rbegin(); it != covering.rend(); ++it) {
                text += kLinkOpen;
                text += *spans_[*it].target;
                text += kLinkOpenEnd;
            }
            AppendDelivered(text, inner);
            for (size_t i = 0; i < covering.size(); ++i) text += kLinkClose;
        }
        out_.emplace_back(static_cast<int>(tableCol), static_cast<int>(tableRow), std::move(text));
    }

    std::vector<wb::CellText>& cells_;
    const std::vector<LinkSpan>& spans_;
    std::vector<uint32_t> byStart_;  // the spans in the order of their first rows
    const int startCol_, startRow_;
    std::vector<Edge> edges_;
    bool counting_ = false;
    size_t count_ = 0;
    std::vector<TAdvStringGrid::TCell> out_;
};

}  // namespace

void TAdvGridExcelImport::Import(const std::string& fileName) {
    // The file's bytes go before the table is filled.
    wb::Sheet sheet = wb::ReadWorkbook(rtl::ReadWholeFile(fileName)).active;
    Fill(std::move(sheet));
}

void TAdvGridExcelImport::Fill(wb::Sheet sheet) {
    if (!Grid) return;
    std::vector<wb::CellText>& cells = sheet.cells;
    std::erase_if(cells, [&](const wb::CellText& cell) {
        return cell.row >= sheet.lastRow || cell.col >= sheet.lastCol;
    });
    wb::OrderCells(cells);

    // The table's size after the import bounds the links, not the sheet's used range.
    const int64_t rows =
        sheet.lastRow > 1 ? int64_t{sheet.lastRow} + GridStartRow : int64_t{Grid->RowCount()};
    const int64_t cols =
        sheet.lastCol > 1 ? int64_t{sheet.lastCol} + GridStartCol : int64_t{Grid->ColCount()};
    const int64_t rowLimit = rows - GridStartRow, colLimit = cols - GridStartCol;

    // Everything the table will hold is counted before any of it is built or the table is
    // touched, so that a small file cannot multiply itself through overlapping links.
    wb::TextBudget budget;
    for (const wb::CellText& cell : cells) budget.Spend(DeliveredSize(Trimmed(cell.text)));
    std::vector<LinkSpan> spans;
    for (const wb::Hyperlink& link : sheet.hyperlinks) {
        const int64_t lastRow = std::min(int64_t{link.lastRow}, rowLimit - 1);
        const int64_t lastCol = std::min(int64_t{link.lastCol}, colLimit - 1);
        if (link.firstRow > lastRow || link.firstCol > lastCol) continue;
        const LinkSpan span{link.firstRow, static_cast<uint32_t>(lastRow), link.firstCol,
                            static_cast<uint32_t>(lastCol), &link.target};
        const uint64_t area =
            uint64_t{span.lastRow - span.firstRow + 1} * (span.lastCol - span.firstCol + 1);
        // A link also makes cells out of empty ones: each counts the room that the table takes
        // to store it, so that memory, not only text, stays within the bound.
        budget.Spend(area, span.OpenSize() + kLinkClose.size() + sizeof(TAdvStringGrid::TCell));
        spans.push_back(span);
    }

    std::vector<TAdvStringGrid::TCell> table =
        LinkedFill(cells, spans, GridStartCol, GridStartRow).Build();
    Grid->ClearCells();
    if (sheet.lastRow > 1) Grid->SetRowCount(static_cast<int>(rows));
    if (sheet.lastCol > 1) Grid->SetColCount(static_cast<int>(cols));
    Grid->SetCellsInOrder(std::move(table));
}
