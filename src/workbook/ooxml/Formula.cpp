#include "workbook/ooxml/Formula.h"

#include <cctype>

namespace wb::ooxml {

namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || c == '$' || c == '\\' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Column letters to a 0-based index; nullopt past the last column.
std::optional<uint32_t> ColumnIndex(std::string_view letters) {
    if (letters.empty() || letters.size() > 3) return std::nullopt;
    uint32_t col = 0;
    for (char c : letters) {
        if (!IsLetter(c)) return std::nullopt;
        col =
            col * 26 + static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
    }
    if (col > kMaxCols) return std::nullopt;
    return col - 1;
}

std::optional<uint32_t> RowIndex(std::string_view digits) {
    if (digits.empty() || digits.size() > 7 || digits[0] == '0') return std::nullopt;
    uint32_t row = 0;
    for (char c : digits) {
        if (!IsDigit(c)) return std::nullopt;
        row = row * 10 + static_cast<uint32_t>(c - '0');
    }
    if (row > kMaxRows) return std::nullopt;
    return row - 1;
}

std::string ColumnLetters(uint32_t col) {
    std::string s;
    for (uint32_t n = col + 1; n > 0; n = (n - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
    return s;
}

// One part of a reference: "$A", "B", "$12", "7"; shifted unless anchored.
struct Part {
    bool anchored = false;
    std::string_view body;
};

Part SplitAnchor(std::string_view s) {
    if (!s.empty() && s[0] == '$') return {true, s.substr(1)};
    return {false, s};
}

// Shifted text of a column part; nullopt when it leaves the sheet.
std::optional<std::string> ShiftColumn(Part p, int64_t by) {
    const auto col = ColumnIndex(p.body);
    if (!col) return std::nullopt;
    const int64_t moved = p.anchored ? *col : static_cast<int64_t>(*col) + by;
    if (moved < 0 || moved >= kMaxCols) return std::nullopt;
    return std::string(p.anchored ? "$" : "").append(ColumnLetters(static_cast<uint32_t>(moved)));
}

std::optional<std::string> ShiftRow(Part p, int64_t by) {
    const auto row = RowIndex(p.body);
    if (!row) return std::nullopt;
    const int64_t moved = p.anchored ? *row : static_cast<int64_t>(*row) + by;
    if (moved < 0 || moved >= kMaxRows) return std::nullopt;
    return std::string(p.anchored ? "$" : "").append(std::to_string(moved + 1));
}

// A cell reference "$A$1" split into its column and row parts.
bool SplitCell(std::string_view word, Part& col, Part& row) {
    size_t i = 0;
    if (i < word.size() && word[i] == '$') ++i;
    const size_t letters = i;
    while (i < word.size() && IsLetter(word[i])) ++i;
    if (i == letters) return false;
    const size_t colEnd = i;
    if (i < word.size() && word[i] == '$') ++i;
    const size_t digits = i;
    while (i < word.size() && IsDigit(word[i])) ++i;
    if (i != word.size() || i == digits) return false;
    col = SplitAnchor(word.substr(0, colEnd));
    row = SplitAnchor(word.substr(colEnd));
    return ColumnIndex(col.body) && RowIndex(row.body);
}

bool IsColumnWord(std::string_view w) {
    const Part p = SplitAnchor(w);
    return ColumnIndex(p.body).has_value();
}

bool IsRowWord(std::string_view w) {
    const Part p = SplitAnchor(w);
    return RowIndex(p.body).has_value();
}

}  // namespace

std::optional<CellRef> ParseCellRef(std::string_view text) {
    Part col, row;
    if (!SplitCell(text, col, row) || col.anchored || row.anchored) return std::nullopt;
    return CellRef{*RowIndex(row.body), *ColumnIndex(col.body)};
}

std::string DisplayFormula(std::string_view stored) {
    std::string out = "=";
    bool quoted = false;
    for (size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c == '"') quoted = !quoted;
        if (!quoted &&
            (stored.substr(i).starts_with("_xlfn.") || stored.substr(i).starts_with("_xlws.")) &&
            (i == 0 || !IsNameChar(stored[i - 1]))) {
            i += 5;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

std::string ShiftFormula(std::string_view formula, int64_t rows, int64_t cols) {
    std::string out;
    out.reserve(formula.size() + 8);
    size_t i = 0;
    // Words separated by ':' are read together so that "A:C" and "1:3" shift as ranges.
    while (i < formula.size()) {
        const char c = formula[i];
        if (c == '"' || c == '\'') {
            // String literal or quoted sheet name, doubled quotes inside.
            size_t j = i + 1;
            while (j < formula.size()) {
                if (formula[j] == c) {
                    if (j + 1 < formula.size() && formula[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, formula.size());
            out.append(formula.substr(i, j - i));
            i = j;
            continue;
        }
        if (c == '[') {
            // Structured reference or external workbook index: left as written.
            int depth = 0;
            size_t j = i;
            for (; j < formula.size(); ++j) {
                if (formula[j] == '[') ++depth;
                if (formula[j] == ']' && --depth == 0) break;
            }
            j = std::min(j + 1, formula.size());
            out.append(formula.substr(i, j - i));
            i = j;
            continue;
        }
        if (c == '#') {
            // Error literal such as #REF! or #N/A.
            size_t j = i + 1;
            while (j < formula.size() &&
                   (IsLetter(formula[j]) || IsDigit(formula[j]) || formula[j] == '/' ||
                    formula[j] == '!' || formula[j] == '?')) {
                ++j;
                if (formula[j - 1] == '!' || formula[j - 1] == '?') break;
            }
            out.append(formula.substr(i, j - i));
            i = j;
            continue;
        }
        if (!IsNameChar(c)) {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t j = i;
        while (j < formula.size() && IsNameChar(formula[j])) ++j;
        const std::string_view word = formula.substr(i, j - i);
        const char next = j < formula.size() ? formula[j] : '\0';
        const char prev = i > 0 ? formula[i - 1] : '\0';
        i = j;
        if (next == '(' || next == '!') {
            out.append(word);  // function or sheet name
            continue;
        }
        // Whole-column ("A:C") or whole-row ("1:3") range halves.
        const bool rangeNeighbour = next == ':' || prev == ':';
        Part col, row;
        std::optional<std::string> shifted;
        bool isRef = false;
        if (SplitCell(word, col, row)) {
            isRef = true;
            const auto newCol = ShiftColumn(col, cols);
            const auto newRow = ShiftRow(row, rows);
            if (newCol && newRow) shifted = *newCol + *newRow;
        } else if (rangeNeighbour && IsColumnWord(word) && !IsDigit(word.back())) {
            isRef = true;
            shifted = ShiftColumn(SplitAnchor(word), cols);
        } else if (rangeNeighbour && IsRowWord(word)) {
            isRef = true;
            shifted = ShiftRow(SplitAnchor(word), rows);
        }
        if (!isRef) {
            out.append(word);
        } else {
            out.append(shifted ? *shifted : "#REF!");
        }
    }
    return out;
}

}  // namespace wb::ooxml
