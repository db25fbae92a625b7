#include "workbook/biff/Formula.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "rtl/Exceptions.h"
#include "workbook/biff/ByteReader.h"
#include "workbook/biff/Ftab.h"

namespace wb::biff {

namespace {

// Function index whose name is not looked up in the table; Function takes it from the first popped
// argument instead.
constexpr uint16_t kUserFunction = 255;

// Whole numbers below 1e15 in magnitude print as integers, so 3.0 gives "3" and -42.0 gives "-42".
// The bound keeps the long long cast in range. Everything else, including NaN and infinities, goes
// through %.15G, so 0.1 gives "0.1" and 1e15 gives "1E+15".
std::string NumberText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    return buf;
}

// Wraps text in double quotes and doubles each embedded quote: a"b becomes "a""b".
std::string Quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// Bijective base 26 from a zero-based column. Col 0 gives "A" and col 25 gives "Z". For col 27, c
// starts at 28 and emits 'B', then c becomes 1 and emits 'A', giving "AB". Letters are prepended
// because the lowest digit comes out first.
std::string ColumnName(uint32_t col) {
    std::string out;
    for (uint32_t c = col + 1; c > 0; c = (c - 1) / 26) {
        out.insert(out.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return out;
}

// Bytes of 0x80 and above count as word characters, so a non-ASCII name alone does not force
// quotes. Empty names and names starting with a digit always need quotes.
bool PlainSheetName(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (unsigned char c : name) {
        const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '.' || c >= 0x80;
        if (!word) return false;
    }
    return true;
}

// Sheet names (one, or the first and last of a range) as a reference shows them: quoted when
// a name holds anything but letters, digits, underscores and dots, or starts with a digit.
std::string SheetRef(const std::vector<std::string>& parts, const std::string& book = {}) {
    // A non-empty book prefix always forces quoting, so {"Sheet1"} with "[a.xls]" gives
    // "'[a.xls]Sheet1'!", while {"Jan","Mar"} gives "Jan:Mar!". All parts share one pair of
    // quotes, and embedded apostrophes are doubled.
    std::string joined = book;
    bool plain = book.empty();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) joined += ':';
        joined += parts[i];
        plain = plain && PlainSheetName(parts[i]);
    }
    if (plain) return joined + "!";
    std::string out = "'";
    for (char c : joined) {
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'!";
}

// A first index out of range gives an empty list, which the callers show as #REF!. The last index
// is ignored when it equals the first or is out of range: with sheets {A,B}, first 0 and last 5
// give {A}.
std::vector<std::string> SheetRange(const std::vector<std::string>& sheets, int first, int last) {
    if (first < 0 || static_cast<size_t>(first) >= sheets.size()) return {};
    std::vector<std::string> parts{sheets[static_cast<size_t>(first)]};
    if (last != first && last >= 0 && static_cast<size_t>(last) < sheets.size()) {
        parts.push_back(sheets[static_cast<size_t>(last)]);
    }
    return parts;
}

// One corner of a decoded reference; rowRel or colRel true means that part is relative and is
// printed without '$'.
struct CellPart {
    uint32_t row = 0, col = 0;
    bool rowRel = false, colRel = false;
};

class Decompiler {
public:
    // biff8_ selects the BIFF8 layouts (16-bit columns carrying the relative flags, 16-bit sheet
    // indexes) used throughout the readers below.
    Decompiler(std::span<const std::byte> tokens, std::span<const std::byte> extra,
               const FormulaEnv& env, uint32_t row, uint32_t col)
        : tokens_(tokens, "formula"),
          extra_(extra, "formula's constant data"),
          env_(env),
          row_(row),
          col_(col),
          biff8_(env.biff >= 8) {}

    // Reading stops at the end of the tokens, at a token Step cannot handle, or at a read error.
    // Read errors are swallowed so a truncated formula keeps its partial text. Budget exhaustion
    // is rethrown, though, so the sheet stops rather than showing cut-off text. Only the top of
    // the stack is returned; anything left below it is dropped, and an empty stack gives empty
    // text.
    std::string Run() {
        try {
            while (!tokens_.AtEnd()) {
                if (!Step()) break;
            }
        } catch (const rtl::Exception&) {
            // A damaged formula keeps whatever text was read before the damage.
            if (exhausted_) throw;
        }
        if (stack_.empty()) return {};
        return stack_.back();
    }

private:
    // Whitespace stored for the next token, of the given placement types.
    std::string Spaces(std::initializer_list<int> types) {
        // Matching entries are removed from pending_ and each expands to its count of characters:
        // odd types give newlines, even types give spaces. For example, pending {(0,2),(4,1)} with
        // types {0,1} gives two spaces and leaves (4,1) queued.
        std::string out;
        for (auto it = pending_.begin(); it != pending_.end();) {
            bool match = false;
            for (int t : types) match = match || it->first == t;
            if (match) {
                out.append(it->second, it->first % 2 ? '\n' : ' ');
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
        return out;
    }

    // Every text a formula builds is charged to the sheet's budget, so that hostile formulas
    // (deep nesting, thousands of cells sharing one long formula) cannot take unbounded time.
    void Emit(std::string s) {
        // Without a budget pointer there is no limit. Once a text exceeds the budget, the budget
        // is zeroed and exhausted_ is set, so any later non-empty text from a formula sharing the
        // budget throws at once, and Run rethrows instead of returning partial text.
        if (env_.budget) {
            if (s.size() > *env_.budget) {
                *env_.budget = 0;
                exhausted_ = true;
                throw rtl::EWorkbookDamaged("The sheet's formulas are too large to be shown.");
            }
            *env_.budget -= s.size();
        }
        stack_.push_back(std::move(s));
    }

    void Push(std::string s) {
        // Operands take only the leading whitespace of types 0 and 1. Clearing afterwards drops
        // any other queued whitespace so it cannot attach to a later token.
        Emit(Spaces({0, 1}) + std::move(s));
        pending_.clear();
    }
    std::string Pop() {
        // A missing operand reads as an empty string rather than failing, so a damaged formula
        // still yields text with gaps.
        if (stack_.empty()) return {};
        std::string s = std::move(stack_.back());
        stack_.pop_back();
        return s;
    }
    std::vector<std::string> PopArgs(size_t count) {
        // Clamping keeps an oversized argument count from reading past the stack. The arguments
        // keep stack order, so args[0] is the first argument.
        count = std::min(count, stack_.size());
        std::vector<std::string> args(stack_.end() - static_cast<long>(count), stack_.end());
        stack_.resize(stack_.size() - count);
        return args;
    }

    // With relativeOffsets, the relative fields hold signed offsets from the formula's cell rather
    // than positions. In BIFF8 the row offset is an int16 and the column offset is the low byte as
    // an int8: with row_ 5, a stored row of 0xFFFF gives row 4.
    CellPart ReadCell(bool relativeOffsets) {
        CellPart p;
        if (biff8_) {
            p.row = tokens_.U16();
            const uint16_t c = tokens_.U16();
            // BIFF8 keeps the relative flags in the top two bits of the column word and the column
            // in the bits below them.
            p.col = c & 0x3FFF;
            p.rowRel = c & 0x8000;
            p.colRel = c & 0x4000;
            if (relativeOffsets) {
                if (p.rowRel)
                    p.row = (row_ + static_cast<uint32_t>(static_cast<int16_t>(p.row))) & 0xFFFF;
                if (p.colRel)
                    p.col =
                        (col_ + static_cast<uint32_t>(static_cast<int8_t>(p.col & 0xFF))) & 0xFF;
            }
        } else {
            // The older layout keeps the flags in the row word and stores the column as a single
            // byte.
            const uint16_t r = tokens_.U16();
            p.col = tokens_.U8();
            SetRow5(p, r, relativeOffsets);
            if (relativeOffsets && p.colRel) {
                // The mask wraps the resulting column into 0-255.
                p.col = (col_ + static_cast<uint32_t>(static_cast<int8_t>(p.col))) & 0xFF;
            }
        }
        return p;
    }

    // The row is 14 bits, and when offsets apply, bit 0x2000 is the sign. With row_ 10 and r
    // 0xBFFE, the row bits are 0x3FFE and rowRel is set, so off is -2 and the row becomes 8.
    void SetRow5(CellPart& p, uint16_t r, bool relativeOffsets) const {
        p.row = r & 0x3FFF;
        p.rowRel = r & 0x8000;
        p.colRel = r & 0x4000;
        if (relativeOffsets && p.rowRel) {
            const int off =
                (p.row & 0x2000) ? static_cast<int>(p.row) - 0x4000 : static_cast<int>(p.row);
            p.row = static_cast<uint32_t>(static_cast<int>(row_) + off) & 0x3FFF;
        }
    }

    // Same field rules as ReadCell, but the area stores both rows before both columns, so ReadCell
    // cannot be reused.
    std::pair<CellPart, CellPart> ReadArea(bool relativeOffsets) {
        CellPart a, b;
        if (biff8_) {
            a.row = tokens_.U16();
            b.row = tokens_.U16();
            const uint16_t c1 = tokens_.U16(), c2 = tokens_.U16();
            for (auto [p, c] : {std::pair<CellPart*, uint16_t>{&a, c1}, {&b, c2}}) {
                p->col = c & 0x3FFF;
                p->rowRel = c & 0x8000;
                p->colRel = c & 0x4000;
                if (relativeOffsets) {
                    if (p->rowRel)
                        p->row =
                            (row_ + static_cast<uint32_t>(static_cast<int16_t>(p->row))) & 0xFFFF;
                    if (p->colRel)
                        p->col =
                            (col_ + static_cast<uint32_t>(static_cast<int8_t>(p->col & 0xFF))) &
                            0xFF;
                }
            }
        } else {
            const uint16_t r1 = tokens_.U16(), r2 = tokens_.U16();
            a.col = tokens_.U8();
            b.col = tokens_.U8();
            SetRow5(a, r1, relativeOffsets);
            SetRow5(b, r2, relativeOffsets);
            for (CellPart* p : {&a, &b}) {
                if (relativeOffsets && p->colRel) {
                    p->col = (col_ + static_cast<uint32_t>(static_cast<int8_t>(p->col))) & 0xFF;
                }
            }
        }
        return {a, b};
    }

    static std::string CellText(const CellPart& p) {
        // The relative flags are inverted into CellName's absolute flags.
        return CellName(p.row, p.col, !p.rowRel, !p.colRel);
    }

    std::string AreaText(const CellPart& a, const CellPart& b) const {
        // An area covering every row prints as a column range: rows 0 to 0xFFFF over cols 0 to 2
        // give "A:C". An area covering columns 0 to 0xFF prints as a row range such as "1:3". The
        // row test runs first, so an area covering everything prints as columns.
        const uint32_t lastRow = biff8_ ? 0xFFFF : 0x3FFF;
        if (a.row == 0 && b.row == lastRow) {
            return (a.colRel ? "" : "$") + ColumnName(a.col) + ":" + (b.colRel ? "" : "$") +
                   ColumnName(b.col);
        }
        if (a.col == 0 && b.col == 0xFF) {
            return (a.rowRel ? "" : "$") + std::to_string(a.row + 1) + ":" + (b.rowRel ? "" : "$") +
                   std::to_string(b.row + 1);
        }
        return CellText(a) + ":" + CellText(b);
    }

    // Resolves an index into the XTI table. A missing book or the workbook itself uses the local
    // sheet names, and a first sheet of -2 there gives no prefix. Add-in books give no prefix.
    // Other books use their own sheet list with the path in brackets, which SheetRef always
    // quotes.
    std::string SheetPrefix8(uint16_t ixti) const {
        if (ixti >= env_.xti.size()) return "#REF!";
        const XtiEntry& x = env_.xti[ixti];
        const SupBook* book =
            x.supBook < env_.supBooks.size() ? &env_.supBooks[x.supBook] : nullptr;
        if (!book || book->kind == SupBook::Kind::Self) {
            if (x.firstSheet == -2) return {};
            const auto parts = SheetRange(env_.sheetNames, x.firstSheet, x.lastSheet);
            return parts.empty() ? "#REF!" : SheetRef(parts);
        }
        if (book->kind == SupBook::Kind::AddIn) return {};
        return SheetRef(SheetRange(book->sheets, x.firstSheet, x.lastSheet),
                        "[" + book->path + "]");
    }

    std::string SheetPrefix5(int16_t ixals, int16_t first, int16_t last) const {
        // A positive ixals is a 1-based index into externSheets, and that entry's non-empty text
        // becomes the only sheet name. Otherwise the local first-to-last range is used.
        if (ixals > 0 && static_cast<size_t>(ixals) <= env_.externSheets.size()) {
            const std::string& text = env_.externSheets[static_cast<size_t>(ixals) - 1].text;
            if (!text.empty()) return SheetRef({text});
        }
        const auto parts = SheetRange(env_.sheetNames, first, last);
        return parts.empty() ? "#REF!" : SheetRef(parts);
    }

    // BIFF8 stores a 16-bit XTI index. The older layout stores a signed index, 8 skipped bytes,
    // then the first and last sheet. This must be read before the cell or area fields that follow
    // it.
    std::string SheetPrefix3d() {
        if (biff8_) return SheetPrefix8(tokens_.U16());
        const auto ixals = tokens_.I16();
        tokens_.Skip(8);
        const auto first = tokens_.I16();
        const auto last = tokens_.I16();
        return SheetPrefix5(ixals, first, last);
    }

    std::string NameText(size_t index) const {
        // Defined names are 1-based; 0 or past the end gives #NAME?.
        if (index == 0 || index > env_.names.size()) return "#NAME?";
        return env_.names[index - 1];
    }

    std::string ExternNameText() {
        // The BIFF8 layout is an XTI index, a 1-based name index and 2 skipped bytes. An external
        // book gives "[path]!name", and other non-self books give the bare name. The workbook
        // itself, or an unresolvable index, falls back to the local defined names with the same
        // index.
        if (biff8_) {
            const uint16_t ixti = tokens_.U16();
            const uint16_t index = tokens_.U16();
            tokens_.Skip(2);
            if (ixti < env_.xti.size()) {
                const uint16_t sb = env_.xti[ixti].supBook;
                if (sb < env_.supBooks.size() && env_.supBooks[sb].kind != SupBook::Kind::Self) {
                    const SupBook& book = env_.supBooks[sb];
                    if (index == 0 || index > book.names.size()) return "#NAME?";
                    const std::string& name = book.names[index - 1];
                    return book.kind == SupBook::Kind::External ? "[" + book.path + "]!" + name
                                                                : name;
                }
            }
            return NameText(index);
        }
        // The older layout is a 1-based externSheets index, 8 skipped bytes, the name index and 12
        // more skipped bytes; a non-positive or out-of-range index falls back to local names.
        const auto ixals = tokens_.I16();
        tokens_.Skip(8);
        const uint16_t index = tokens_.U16();
        tokens_.Skip(12);
        if (ixals > 0 && static_cast<size_t>(ixals) <= env_.externSheets.size()) {
            const auto& names = env_.externSheets[static_cast<size_t>(ixals) - 1].names;
            if (index == 0 || index > names.size()) return "#NAME?";
            return names[index - 1];
        }
        return NameText(index);
    }

    std::string StringToken() {
        // The length byte counts characters. In BIFF8, bit 0 of the flag byte selects UTF-16 at
        // two bytes each, and otherwise one Latin-1 byte each. Older versions use the env's
        // decoder when one is set.
        const size_t cch = tokens_.U8();
        if (biff8_) {
            const bool wide = tokens_.U8() & 1;
            return wide ? Utf16ToUtf8(tokens_.Bytes(cch * 2)) : Latin1ToUtf8(tokens_.Bytes(cch));
        }
        auto bytes = tokens_.Bytes(cch);
        return env_.decoder ? env_.decoder->Decode(bytes) : Latin1ToUtf8(bytes);
    }

    std::string ArrayConstant() {
        // BIFF8 stores the counts minus one; older versions the counts, 0 columns meaning 256.
        size_t cols = extra_.U8();
        size_t rows = extra_.U16();
        if (biff8_) {
            ++cols;
            ++rows;
        } else if (cols == 0) {
            cols = 256;
        }
        // Rows are separated by ';' and columns by ','. In BIFF8, a column byte of 1 and a row
        // count of 0 give a 2x1 array such as "{1,2}". Values are read from extra_ in order, so
        // every token that uses extra_ must be handled in formula order.
        std::string out = "{";
        for (size_t r = 0; r < rows; ++r) {
            if (r) out += ";";
            for (size_t c = 0; c < cols; ++c) {
                if (c) out += ",";
                out += ArrayValue();
            }
        }
        return out + "}";
    }

    std::string ArrayValue() {
        // Every value other than a string takes the type byte plus 8 bytes. Unknown types are
        // skipped as 8 bytes and shown empty, which keeps the later values aligned.
        const uint8_t type = extra_.U8();
        switch (type) {
            case 0x01:
                return NumberText(extra_.F64());
            case 0x02: {
                if (biff8_) {
                    const size_t cch = extra_.U16();
                    const bool wide = extra_.U8() & 1;
                    return Quoted(wide ? Utf16ToUtf8(extra_.Bytes(cch * 2))
                                       : Latin1ToUtf8(extra_.Bytes(cch)));
                }
                const size_t cch = extra_.U8();
                auto bytes = extra_.Bytes(cch);
                return Quoted(env_.decoder ? env_.decoder->Decode(bytes) : Latin1ToUtf8(bytes));
            }
            case 0x04: {
                const bool v = extra_.U8();
                extra_.Skip(7);
                return v ? "TRUE" : "FALSE";
            }
            case 0x10: {
                const uint8_t e = extra_.U8();
                extra_.Skip(7);
                return ErrorText(e);
            }
            default:
                extra_.Skip(8);
                return {};
        }
    }

    void Function(uint16_t index, size_t argc) {
        // Whitespace of types 0 and 1 goes before the name and types 4 and 5 before the closing
        // parenthesis; the rest is dropped.
        const std::string before = Spaces({0, 1});
        const std::string close = Spaces({4, 5});
        pending_.clear();
        auto args = PopArgs(argc);
        std::string name;
        size_t first = 0;
        // For the user-function index, the first popped argument is the name: args {"MyFn","1"}
        // give "MyFn(1)". An index not found in the table shows as #NAME?.
        if (index == kUserFunction && !args.empty()) {
            name = args[0];
            first = 1;
        } else if (const FunctionInfo* info = FindFunction(index)) {
            name = info->name;
        } else {
            name = "#NAME?";
        }
        // A leading "_xlfn." is stripped so functions carrying it appear under their plain name.
        if (name.rfind("_xlfn.", 0) == 0) name.erase(0, 6);
        std::string text = before + name + "(";
        for (size_t i = first; i < args.size(); ++i) {
            if (i > first) text += ",";
            text += args[i];
        }
        Emit(text + close + ")");
    }

    void Binary(const char* op) {
        // The right operand is on top, so it is popped first. No parentheses are added here; they
        // come only from token 0x15. Operands "1" and "2" with "*" give "1*2". Queued space-type
        // whitespace goes between the left operand and the operator.
        std::string right = Pop();
        std::string left = Pop();
        const std::string sp = Spaces({0, 1});
        pending_.clear();
        Emit(left + sp + op + right);
    }

    void Unary(const char* op, bool postfix) {
        std::string a = Pop();
        const std::string sp = Spaces({0, 1});
        pending_.clear();
        Emit(postfix ? a + sp + op : sp + op + a);
    }

    void Attr() {
        const uint8_t flags = tokens_.U8();
        // BIFF2 stores the data field as one byte. The jump table holds data+1 entries of 1 or 2
        // bytes. The whitespace flag queues a (type, count) pair from the low and high bytes.
        // Flags not tested here only consume their bytes.
        const uint16_t data = env_.biff == 2 ? tokens_.U8() : tokens_.U16();
        if (flags & 0x04) {  // choose: skip the jump table
            tokens_.Skip((static_cast<size_t>(data) + 1) * (env_.biff == 2 ? 1 : 2));
        } else if (flags & 0x10) {  // SUM of one argument
            std::string a = Pop();
            Emit(Spaces({0, 1}) + "SUM(" + a + ")");
            pending_.clear();
        } else if (flags & 0x40) {  // whitespace for the next token
            pending_.emplace_back(data & 0xFF, data >> 8);
        }
    }

    // One token; false when the rest cannot be read.
    bool Step() {
        const uint8_t token = tokens_.U8();
        // Any token from 0x80 up ends reading with whatever the stack holds.
        if (token >= 0x80) return false;
        // Tokens from 0x20 up keep their low five bits and fold the two class bits into 0x20, so
        // 0x44 and 0x64 both act as 0x24.
        const uint8_t id = token >= 0x20 ? static_cast<uint8_t>((token & 0x1F) | 0x20) : token;
        const int v = env_.biff;
        switch (id) {
            case 0x01:  // shared or array formula: resolved by the cell's reader
            case 0x02:  // data table
                return false;
            case 0x03:
                Binary("+");
                return true;
            case 0x04:
                Binary("-");
                return true;
            case 0x05:
                Binary("*");
                return true;
            case 0x06:
                Binary("/");
                return true;
            case 0x07:
                Binary("^");
                return true;
            case 0x08:
                Binary("&");
                return true;
            case 0x09:
                Binary("<");
                return true;
            case 0x0A:
                Binary("<=");
                return true;
            case 0x0B:
                Binary("=");
                return true;
            case 0x0C:
                Binary(">=");
                return true;
            case 0x0D:
                Binary(">");
                return true;
            case 0x0E:
                Binary("<>");
                return true;
            case 0x0F:
                // Tokens 0x0F, 0x10 and 0x11 join their operands with a space, a comma and a colon
                // respectively.
                Binary(" ");
                return true;
            case 0x10:
                Binary(",");
                return true;
            case 0x11:
                Binary(":");
                return true;
            case 0x12:
                Unary("+", false);
                return true;
            case 0x13:
                Unary("-", false);
                return true;
            case 0x14:
                Unary("%", true);
                return true;
            case 0x15: {
                std::string a = Pop();
                // A parenthesis takes whitespace of types 0 to 3 before '(' and types 4 and 5
                // before ')'.
                const std::string open = Spaces({0, 1, 2, 3});
                const std::string close = Spaces({4, 5});
                pending_.clear();
                Emit(open + "(" + a + close + ")");
                return true;
            }
            case 0x16:
                // Pushes an empty operand.
                Push("");
                return true;
            case 0x17:
                Push(Quoted(StringToken()));
                return true;
            case 0x19:
                Attr();
                return true;
            case 0x1A:
                // These tokens only skip their fixed-size payloads and produce no text.
                tokens_.Skip(v == 2 ? 7 : 10);
                return true;  // BIFF2-4 external sheet
            case 0x1B:
                tokens_.Skip(v == 2 ? 3 : 4);
                return true;
            case 0x1C:
                Push(ErrorText(tokens_.U8()));
                return true;
            case 0x1D:
                Push(tokens_.U8() ? "TRUE" : "FALSE");
                return true;
            case 0x1E:
                // An unsigned 16-bit integer constant.
                Push(std::to_string(tokens_.U16()));
                return true;
            case 0x1F:
                Push(NumberText(tokens_.F64()));
                return true;
            case 0x20:
                // Only the token's header is skipped here; the array's values come from extra_.
                tokens_.Skip(v == 2 ? 6 : 7);
                Push(ArrayConstant());
                return true;
            case 0x21: {
                const uint16_t index = v <= 3 ? tokens_.U8() : tokens_.U16();
                const FunctionInfo* info = FindFunction(index);
                // The argument count comes from the function table's fixed count, and is 1 when
                // the index is unknown or the count is variable.
                const int argc = info && info->fixedArgs >= 0 ? info->fixedArgs : 1;
                Function(index, static_cast<size_t>(argc));
                return true;
            }
            case 0x22: {
                // The low 7 bits give the argument count; in BIFF4 and later, the low 15 bits of
                // the 16-bit field give the index.
                const size_t argc = tokens_.U8() & 0x7F;
                const uint16_t index = v <= 3 ? tokens_.U8() : tokens_.U16() & 0x7FFF;
                Function(index, argc);
                return true;
            }
            case 0x23: {
                const uint16_t index = tokens_.U16();
                // The bytes after the name index differ by version: 2 in BIFF8, 12 in BIFF5, 5 in
                // BIFF2 and 8 otherwise.
                tokens_.Skip(v == 8 ? 2 : v == 5 ? 12 : v == 2 ? 5 : 8);
                Push(NameText(index));
                return true;
            }
            case 0x24:
                Push(CellText(ReadCell(false)));
                return true;
            case 0x25: {
                auto [a, b] = ReadArea(false);
                Push(AreaText(a, b));
                return true;
            }
            case 0x26:  // the sub-expression that follows is read as tokens of its own
            case 0x27:
            case 0x28:
                // For BIFF8 0x26, the block in extra_ is skipped as well (a 16-bit count of 8-byte
                // entries), so later array constants are read from the right place.
                if (v == 8 && id == 0x26) {
                    tokens_.Skip(6);
                    extra_.Skip(static_cast<size_t>(extra_.U16()) * 8);
                } else {
                    tokens_.Skip(v == 2 ? 4 : 6);
                }
                return true;
            case 0x29:
            case 0x2E:
            case 0x2F:
                tokens_.Skip(v == 2 ? 1 : 2);
                return true;
            case 0x2A:
                // Deleted references skip their cell or area fields and show #REF!.
                tokens_.Skip(biff8_ ? 4 : 3);
                Push("#REF!");
                return true;
            case 0x2B:
                tokens_.Skip(biff8_ ? 8 : 6);
                Push("#REF!");
                return true;
            case 0x2C:
                // Here the references are offsets from the formula's cell, resolved by ReadCell
                // and ReadArea.
                Push(CellText(ReadCell(true)));
                return true;
            case 0x2D: {
                auto [a, b] = ReadArea(true);
                Push(AreaText(a, b));
                return true;
            }
            case 0x38: {  // BIFF2-3 command-equivalent function
                const size_t argc = tokens_.U8();
                const uint8_t index = tokens_.U8();
                // Setting the top bit keeps these indices apart from ordinary function indices
                // when FindFunction looks them up.
                Function(static_cast<uint16_t>(0x8000 | index), argc);
                return true;
            }
            case 0x39:
                Push(ExternNameText());
                return true;
            case 0x3A: {
                // 3D references read the sheet prefix first and then the cell or area fields that
                // follow it.
                std::string prefix = SheetPrefix3d();
                Push(prefix + CellText(ReadCell(false)));
                return true;
            }
            case 0x3B: {
                std::string prefix = SheetPrefix3d();
                auto [a, b] = ReadArea(false);
                Push(prefix + AreaText(a, b));
                return true;
            }
            case 0x3C: {
                // Deleted 3D references keep the sheet prefix but show #REF! for the cell or area.
                std::string prefix = SheetPrefix3d();
                tokens_.Skip(biff8_ ? 4 : 3);
                Push(prefix + "#REF!");
                return true;
            }
            case 0x3D: {
                std::string prefix = SheetPrefix3d();
                tokens_.Skip(biff8_ ? 8 : 6);
                Push(prefix + "#REF!");
                return true;
            }
            default:
                // An unknown token stops reading; Run returns the current top of the stack.
                return false;
        }
    }

    // tokens_ walks the token bytes, and extra_ walks the constant data that follows them,
    // consumed only by array constants and BIFF8 token 0x26.
    ByteReader tokens_;
    ByteReader extra_;
    const FormulaEnv& env_;
    // The formula's own cell, used as the base for relative offsets.
    uint32_t row_, col_;
    bool biff8_;
    // Texts of the operands read so far; the top is the latest result.
    std::vector<std::string> stack_;
    // Queued whitespace as (placement type, count) pairs from Attr, consumed by the next emitting
    // token.
    std::vector<std::pair<int, int>> pending_;
    // Set only when the budget runs out, so that Run rethrows instead of swallowing the error.
    bool exhausted_ = false;
};

}  // namespace

// Maps an error code to its text; codes not listed also give "#N/A".
std::string ErrorText(uint8_t code) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        case 0x2A:
            return "#N/A";
        default:
            return "#N/A";
    }
}

// For example, row 0, col 27, rowAbsolute true and colAbsolute false give "AB$1".
std::string CellName(uint32_t row, uint32_t col, bool rowAbsolute, bool colAbsolute) {
    return std::string(colAbsolute ? "$" : "") + ColumnName(col) + (rowAbsolute ? "$" : "") +
           std::to_string(row + 1);
}

std::string DecompileFormula(std::span<const std::byte> tokens, std::span<const std::byte> extra,
                             const FormulaEnv& env, uint32_t row, uint32_t col) {
    return Decompiler(tokens, extra, env, row, col).Run();
}

}  // namespace wb::biff
