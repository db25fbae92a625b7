#include "workbook/biff/Biff.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "rtl/Exceptions.h"
#include "workbook/NumberFormat.h"
#include "workbook/SheetText.h"
#include "workbook/biff/ByteReader.h"
#include "workbook/biff/Decrypt.h"
#include "workbook/biff/Formula.h"
#include "workbook/biff/Hyperlink.h"
#include "workbook/biff/PocketExcel.h"
#include "workbook/biff/Records.h"
#include "workbook/biff/Text.h"

namespace wb::biff {

namespace {

// BOF document types.
constexpr uint16_t kWorkbookGlobals = 0x0005, kBiff4Workbook = 0x0100;

double RkValue(uint32_t rk) {
    double value;
    if (rk & 0x02) {
        value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        value = std::bit_cast<double>(static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32);
    }
    return (rk & 0x01) ? value / 100 : value;
}

// BIFF8 XLUnicodeString body after its character count: flags, optional run and phonetic
// sizes, characters; the runs and phonetic data are dropped. Writers cut strings short of
// their count, down to leaving out the flags byte of an empty one: the characters that the
// record holds are the string.
std::string UnicodeChars(ByteReader& r, size_t cch) {
    if (r.AtEnd()) return {};
    const uint8_t flags = r.U8();
    size_t runs = 0, phonetic = 0;
    if (flags & 0x08) runs = r.U16();
    if (flags & 0x04) phonetic = r.U32();
    const size_t unit = (flags & 0x01) ? 2 : 1;
    const auto chars = r.Bytes(std::min(cch, r.Remaining() / unit) * unit);
    std::string text = unit == 2 ? Utf16ToUtf8(chars) : Latin1ToUtf8(chars);
    r.Skip(std::min(r.Remaining(), runs * 4));
    r.Skip(std::min(r.Remaining(), static_cast<size_t>(phonetic)));
    return text;
}

// Reads across a record and the CONTINUE records after it, as the SST needs: a string's
// characters may be split between records, each continuation starting with a new flags byte.
class ContinuedReader {
public:
    ContinuedReader(std::span<const std::byte> first, std::vector<std::span<const std::byte>> more)
        : parts_(std::move(more)) {
        parts_.insert(parts_.begin(), first);
    }

    bool AtEnd() {
        SkipEmpty();
        return part_ >= parts_.size();
    }
    uint8_t U8() { return std::to_integer<uint8_t>(Take(1)[0]); }
    uint16_t U16() {
        const uint16_t lo = U8();
        return static_cast<uint16_t>(lo | (U8() << 8));
    }
    uint32_t U32() {
        const uint32_t lo = U16();
        return lo | (static_cast<uint32_t>(U16()) << 16);
    }
    // Skips up to `n` bytes: rich-text runs and phonetic data cut off by the end of the table
    // lose nothing that is shown.
    void Skip(size_t n) {
        while (n > 0 && !AtEnd()) n -= Take(n).size();
    }
    // The table may end inside its last string, also right after the flags byte of a
    // continuation or at an empty CONTINUE: the characters present are the string.
    std::string Chars(size_t cch, bool wide) {
        std::string out;
        while (cch > 0) {
            if (pos_ >= Current().size()) {
                ++part_;
                pos_ = 0;
                if (part_ >= parts_.size() || Current().empty()) break;
                wide = U8() & 0x01;
                continue;
            }
            const size_t unit = wide ? 2 : 1;
            const size_t n = std::min(cch, (Current().size() - pos_) / unit);
            if (n == 0) Truncated();
            auto bytes = Current().subspan(pos_, n * unit);
            // A string within one record, the usual case, is taken as converted.
            if (out.empty()) {
                out = wide ? Utf16ToUtf8(bytes) : Latin1ToUtf8(bytes);
            } else {
                out += wide ? Utf16ToUtf8(bytes) : Latin1ToUtf8(bytes);
            }
            pos_ += n * unit;
            cch -= n;
        }
        return out;
    }

private:
    std::span<const std::byte> Current() const { return parts_[part_]; }
    void SkipEmpty() {
        while (part_ < parts_.size() && pos_ >= parts_[part_].size()) {
            ++part_;
            pos_ = 0;
        }
    }
    // Up to `n` bytes from the current record, moving on to the next when it is used up.
    std::span<const std::byte> Take(size_t n) {
        SkipEmpty();
        if (part_ >= parts_.size()) Truncated();
        const size_t k = std::min(n, Current().size() - pos_);
        auto out = Current().subspan(pos_, k);
        pos_ += k;
        return out;
    }
    [[noreturn]] static void Truncated() {
        throw rtl::EWorkbookDamaged("The shared string table (SST record) is truncated.");
    }

    std::vector<std::span<const std::byte>> parts_;
    size_t part_ = 0, pos_ = 0;
};

std::vector<std::string> ReadSst(std::span<const std::byte> body,
                                 std::vector<std::span<const std::byte>> continues) {
    size_t bytes = body.size();
    for (const auto& part : continues) bytes += part.size();
    ContinuedReader r(body, std::move(continues));
    r.U32();  // total count
    const uint32_t unique = r.U32();
    std::vector<std::string> strings;
    // Each string takes at least its 3-byte header, which bounds a count the file may inflate.
    strings.reserve(std::min<size_t>(unique, bytes / 3));
    // The counts are not trusted: some writers store 0 and still list the strings.
    while (!r.AtEnd() && (unique == 0 || strings.size() < unique)) {
        const size_t cch = r.U16();
        const uint8_t flags = r.U8();
        size_t runs = 0, phonetic = 0;
        if (flags & 0x08) runs = r.U16();
        if (flags & 0x04) phonetic = r.U32();
        strings.push_back(r.Chars(cch, flags & 0x01));
        r.Skip(runs * 4);
        r.Skip(phonetic);
    }
    return strings;
}

struct SharedFormula {
    uint32_t firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
    std::span<const std::byte> tokens, extra;
};

struct PendingFormula {
    uint32_t row = 0, col = 0, anchorRow = 0, anchorCol = 0;
};

uint64_t Key(uint32_t row, uint32_t col) {
    return (static_cast<uint64_t>(row) << 32) | col;
}

class BookReader {
public:
    explicit BookReader(int biff) : biff_(biff) {
        env_.biff = biff;
        env_.budget = &formulaBudget_;
    }

    // Workbook globals (BIFF4W, BIFF5, BIFF8) up to their EOF.
    void ReadGlobals(RecordReader& reader) {
        Record rec;
        while (reader.Next(rec)) {
            if (rec.type == rt::kEof) return;
            GlobalRecord(rec, reader);
        }
    }

    Workbook ReadWorkbookSheets(std::span<const std::byte> stream, RecordReader& reader) {
        if (sheets_.empty()) throw rtl::EWorkbookDamaged("The workbook holds no sheets.");
        Workbook book;
        for (const auto& s : sheets_) book.sheetNames.push_back(s.name);
        env_.sheetNames = book.sheetNames;
        size_t active = activeTab_.value_or(0);
        if (active >= sheets_.size()) active = 0;
        book.activeIndex = active;
        book.active.name = sheets_[active].name;
        const size_t offset = FindSheet(stream, reader, active);
        RecordReader sheetReader(stream, offset);
        Record bof;
        sheetReader.Next(bof);
        ReadSheet(sheetReader, book.active);
        return book;
    }

    // A sheet stream that began with `bof` (BIFF2-4 worksheets, the sheets of BIFF4W).
    void ReadSheet(RecordReader& reader, Sheet& sheet) {
        Record rec;
        int nested = 0;  // embedded charts carry BOF..EOF of their own
        while (reader.Next(rec)) {
            if (IsBof(rec.type)) {
                ++nested;
                continue;
            }
            if (rec.type == rt::kEof) {
                if (nested-- == 0) break;
                continue;
            }
            if (nested > 0) continue;
            CellRecord(rec, reader, sheet);
        }
        TakeSharedTexts();
        ResolveFormulas();
        Finish(sheet);
    }

    void GlobalRecord(const Record& rec, RecordReader& reader) {
        switch (rec.type) {
            case rt::kBoundSheet:
                BoundSheet(rec.data);
                break;
            case rt::kBundleSheet:
                BundleSheet(rec.data);
                break;
            case rt::kWindow1:
                if (!activeTab_ && rec.data.size() >= 12) activeTab_ = U16At(rec.data, 10);
                break;
            case rt::kSst:
                TakeSharedTexts();  // the cells read so far refer to the table being replaced
                sst_ = ReadSst(rec.data, reader.TakeContinues());
                break;
            case rt::kName:
            case rt::kName3:
                NameRecord(rec.data);
                break;
            case rt::kSupBook:
                SupBookRecord(rec.data);
                break;
            case rt::kExternSheet:
                ExternSheetRecord(rec.data);
                break;
            case rt::kExternName:
            case 0x0223:
                ExternNameRecord(rec.data);
                break;
            default:
                StyleRecord(rec);
                break;
        }
    }

private:
    struct SheetEntry {
        std::string name;
        uint32_t offset = 0;
    };

    static bool IsBof(uint16_t type) {
        return type == rt::kBof || type == rt::kBof2 || type == rt::kBof3 || type == rt::kBof4;
    }

    // A count larger than the characters present gives the characters present.
    std::string Bytes8(ByteReader& r, size_t cch) const {
        return decoder_.Decode(r.Bytes(std::min(cch, r.Remaining())));
    }

    // A string whose length field is `lengthBytes` wide: UTF-16/Latin-1 in BIFF8, 8-bit in the
    // workbook's code page before.
    std::string String(ByteReader& r, int lengthBytes) const {
        const size_t cch = lengthBytes == 1 ? r.U8() : r.U16();
        return biff_ >= 8 ? UnicodeChars(r, cch) : Bytes8(r, cch);
    }

    size_t FindSheet(std::span<const std::byte> stream, RecordReader& reader, size_t index) const {
        const size_t offset = sheets_[index].offset;
        // Sheets follow the globals; a position inside them is as wrong as one past the end.
        if (offset >= reader.Position() && offset + 4 <= stream.size() &&
            IsBof(U16At(stream, offset))) {
            return offset;
        }
        // BIFF4W positions are not always absolute, and other writers record a position a few
        // bytes off the BOF: the sheets follow the globals in order. When the substreams
        // cannot be counted off against the sheets, the one that starts nearest to the
        // recorded position is the sheet's.
        const std::vector<size_t> starts = SubstreamStarts(stream, reader.Position());
        if ((biff_ == 4 && index < starts.size()) || starts.size() == sheets_.size()) {
            return starts[index];
        }
        if (biff_ != 4 && !starts.empty()) {
            auto distance = [offset](size_t at) { return at > offset ? at - offset : offset - at; };
            return *std::min_element(starts.begin(), starts.end(),
                                     [&](size_t a, size_t b) { return distance(a) < distance(b); });
        }
        throw rtl::EWorkbookDamaged("The sheet \"" + sheets_[index].name +
                                    "\" does not start at its recorded stream position.");
    }

    // Stream positions of the BOFs of the substreams after the globals (not those of charts
    // embedded in a sheet), up to the first record that cannot be followed.
    static std::vector<size_t> SubstreamStarts(std::span<const std::byte> stream, size_t from) {
        std::vector<size_t> starts;
        RecordReader scan(stream, from);
        Record rec;
        int depth = 0;
        try {
            while (scan.Next(rec)) {
                if (IsBof(rec.type)) {
                    if (depth++ == 0) starts.push_back(rec.offset);
                } else if (rec.type == rt::kEof && depth > 0) {
                    --depth;
                }
            }
        } catch (const rtl::EWorkbookDamaged&) {
            // The sheets found before the damage are still there to be read.
        }
        return starts;
    }

    void BoundSheet(std::span<const std::byte> data) {
        ByteReader r(data, "BOUNDSHEET record");
        SheetEntry s;
        s.offset = r.U32();
        r.Skip(2);  // visibility, sheet type
        s.name = String(r, 1);
        sheets_.push_back(std::move(s));
    }

    void BundleSheet(std::span<const std::byte> data) {
        ByteReader r(data, "BUNDLESHEET record");
        SheetEntry s;
        s.offset = r.U32();
        r.Skip(2);
        s.name = Bytes8(r, r.U8());
        sheets_.push_back(std::move(s));
    }

    static std::string BuiltinName(uint8_t code) {
        static const char* const kNames[] = {
            "Consolidate_Area", "Auto_Open",       "Auto_Close",   "Extract",        "Database",
            "Criteria",         "Print_Area",      "Print_Titles", "Recorder",       "Data_Form",
            "Auto_Activate",    "Auto_Deactivate", "Sheet_Title",  "_FilterDatabase"};
        return code < std::size(kNames) ? kNames[code] : "#NAME?";
    }

    void NameRecord(std::span<const std::byte> data) {
        ByteReader r(data, "NAME record");
        std::string name;
        if (biff_ == 2) {
            // Flags (2 bytes), shortcut, name length, then a one-byte formula size: the name
            // starts a byte earlier than in BIFF3-5.
            r.Skip(3);
            const size_t cch = r.U8();
            r.Skip(1);
            name = Bytes8(r, cch);
        } else {
            const uint16_t flags = r.U16();
            r.Skip(1);
            const size_t cch = r.U8();
            r.Skip(2);
            if (biff_ >= 5) r.Skip(8);
            if (biff_ >= 8) {
                name = UnicodeChars(r, cch);
            } else {
                name = Bytes8(r, cch);
            }
            if ((flags & 0x20) && !name.empty()) name = BuiltinName(static_cast<uint8_t>(name[0]));
        }
        env_.names.push_back(std::move(name));
    }

    void SupBookRecord(std::span<const std::byte> data) {
        ByteReader r(data, "SUPBOOK record");
        SupBook book;
        const size_t sheets = r.U16();
        const uint16_t marker = r.U16();
        if (marker == 0x0401) {
            book.kind = SupBook::Kind::Self;
        } else if (marker == 0x3A01) {
            book.kind = SupBook::Kind::AddIn;
        } else {
            book.kind = SupBook::Kind::External;
            book.path = VirtualPath(UnicodeChars(r, marker));
            for (size_t i = 0; i < sheets && !r.AtEnd(); ++i) book.sheets.push_back(String(r, 2));
        }
        env_.supBooks.push_back(std::move(book));
    }

    // An encoded file name as the reference shows it: control characters mark drives and
    // directory separators.
    static std::string VirtualPath(const std::string& encoded) {
        std::string out;
        for (size_t i = 0; i < encoded.size(); ++i) {
            const char c = encoded[i];
            if (c == 0x01) {
                if (i + 1 < encoded.size() && encoded[i + 1] != '@') {
                    out += encoded[++i];
                    out += ":\\";
                } else if (i + 1 < encoded.size()) {
                    out += "\\\\";
                    ++i;
                }
            } else if (c == 0x02 || c == 0x03) {
                out += '\\';
            } else if (c == 0x04) {
                out += "..\\";
            } else if (static_cast<unsigned char>(c) >= 0x20) {
                out += c;
            }
        }
        return out;
    }

    void ExternSheetRecord(std::span<const std::byte> data) {
        ByteReader r(data, "EXTERNSHEET record");
        if (biff_ >= 8) {
            const size_t count = r.U16();
            for (size_t i = 0; i < count; ++i) {
                XtiEntry x;
                x.supBook = r.U16();
                x.firstSheet = r.I16();
                x.lastSheet = r.I16();
                env_.xti.push_back(x);
            }
            return;
        }
        ExternSheet5 sheet;
        const size_t cch = r.U8();
        const std::string raw = Bytes8(r, std::min(cch, r.Remaining()));
        // 0x03: a sheet of this workbook by name; 0x04 (or nothing): this workbook itself.
        if (!raw.empty() && (raw[0] == 0x03 || raw[0] == 0x02)) {
            sheet.text = raw.substr(1);
        } else if (!raw.empty() && raw[0] == 0x01) {
            sheet.text = VirtualPath(raw);
        }
        env_.externSheets.push_back(std::move(sheet));
    }

    void ExternNameRecord(std::span<const std::byte> data) {
        ByteReader r(data, "EXTERNNAME record");
        r.U16();
        std::string name;
        if (biff_ >= 5) r.Skip(4);
        const size_t cch = r.U8();
        name = biff_ >= 8 ? UnicodeChars(r, cch) : Bytes8(r, cch);
        if (biff_ >= 8) {
            if (!env_.supBooks.empty()) env_.supBooks.back().names.push_back(std::move(name));
        } else if (!env_.externSheets.empty()) {
            env_.externSheets.back().names.push_back(std::move(name));
        }
    }

    void StyleRecord(const Record& rec) {
        ByteReader r(rec.data, "formatting record");
        switch (rec.type) {
            case rt::kCodePage: {
                const uint16_t cp = r.U16();
                decoder_.SetCodepage(cp == 1200 ? 1252 : cp);
                break;
            }
            case rt::kDateMode:
                date1904_ = r.U16() != 0;
                break;
            case rt::kFormat2:
                formats_[formatCount_++] = Bytes8(r, r.U8());
                break;
            case rt::kFormat:
                if (biff_ >= 5) {
                    const uint16_t id = r.U16();
                    formats_[id] = String(r, biff_ >= 8 ? 2 : 1);
                } else {
                    r.Skip(2);
                    formats_[formatCount_++] = Bytes8(r, r.U8());
                }
                break;
            case rt::kXf3:
            case rt::kXf4:
                r.Skip(1);
                xfFormat_.push_back(r.U8());
                break;
            case rt::kXf:
                r.Skip(2);
                xfFormat_.push_back(r.U16());
                break;
            default:
                break;
        }
    }

    // A view of the format's text, valid until the next FORMAT record.
    std::string_view FormatOf(uint16_t ifmt) const {
        auto it = formats_.find(ifmt);
        return it != formats_.end() ? std::string_view(it->second) : BuiltinNumberFormat(ifmt);
    }
    std::string_view XfFormat(uint16_t xf) const {
        return FormatOf(xf < xfFormat_.size() ? xfFormat_[xf] : 0);
    }

    std::string NumberText(double v, std::string_view format) const {
        return FormatNumber(v, format, date1904_);
    }
    // A text cell under a format with a text section shows that section's literals around it
    // (or only them, for a fourth section without "@").
    static std::string TextText(std::string text, std::string_view format) {
        return ShownText(std::move(text), format);
    }

    void Add(uint32_t row, uint32_t col, std::string text) {
        textBudget_.Spend(text.size());
        cells_.push_back(CellText{row, col, std::move(text)});
    }

    // A cell showing a string of the table as it is (under General) gets its text once the
    // sheet is read: the last cell to show a string takes it by a move, the others by a copy,
    // so that a table of distinct strings is not held twice.
    void AddShared(uint32_t row, uint32_t col, uint32_t index, std::string_view format) {
        if (format != "General") return Add(row, col, TextText(sst_[index], format));
        textBudget_.Spend(sst_[index].size());
        sharedCells_.push_back({static_cast<uint32_t>(cells_.size()), index});
        cells_.push_back(CellText{row, col, {}});
    }

    void TakeSharedTexts() {
        if (sharedCells_.empty()) return;
        std::vector<uint32_t> uses(sst_.size());
        for (const SharedCell& s : sharedCells_) ++uses[s.index];
        for (const SharedCell& s : sharedCells_) {
            std::string& text = sst_[s.index];
            if (--uses[s.index] == 0) {
                cells_[s.cell].text = std::move(text);
            } else {
                cells_[s.cell].text = text;
            }
        }
        sharedCells_ = {};
    }

    // BIFF2 cell records: row, column, three attribute bytes (the second names the format).
    struct Biff2Cell {
        uint32_t row, col;
        std::string_view format;
    };
    Biff2Cell ReadBiff2Cell(ByteReader& r) const {
        Biff2Cell c;
        c.row = r.U16();
        c.col = r.U16();
        r.U8();
        c.format = FormatOf(r.U8() & 0x3F);
        r.U8();
        return c;
    }

    void CellRecord(const Record& rec, RecordReader& reader, Sheet& sheet) {
        ByteReader r(rec.data, "cell record");
        switch (rec.type) {
            case rt::kInteger2: {
                auto c = ReadBiff2Cell(r);
                Add(c.row, c.col, NumberText(r.U16(), c.format));
                break;
            }
            case rt::kNumber2: {
                auto c = ReadBiff2Cell(r);
                Add(c.row, c.col, NumberText(r.F64(), c.format));
                break;
            }
            case rt::kLabel2: {
                auto c = ReadBiff2Cell(r);
                Add(c.row, c.col, TextText(Bytes8(r, r.U8()), c.format));
                break;
            }
            case rt::kBoolErr2: {
                auto c = ReadBiff2Cell(r);
                Add(c.row, c.col, BoolErrText(r));
                break;
            }
            case rt::kFormula:
                if (biff_ == 2) {
                    auto c = ReadBiff2Cell(r);
                    r.Skip(8 + 1);
                    Formula(c.row, c.col, r, r.U8());
                } else {
                    FormulaRecord(r, true);
                }
                break;
            case rt::kFormula3:
            case rt::kFormula4:
                FormulaRecord(r, false);
                break;
            case rt::kNumber: {
                const uint32_t row = r.U16(), col = r.U16();
                const uint16_t xf = r.U16();
                Add(row, col, NumberText(r.F64(), XfFormat(xf)));
                break;
            }
            case rt::kRk: {
                const uint32_t row = r.U16(), col = r.U16();
                const uint16_t xf = r.U16();
                Add(row, col, NumberText(RkValue(r.U32()), XfFormat(xf)));
                break;
            }
            case rt::kMulRk: {
                const uint32_t row = r.U16();
                uint32_t col = r.U16();
                while (r.Remaining() >= 6 + 2) {
                    const uint16_t xf = r.U16();
                    Add(row, col++, NumberText(RkValue(r.U32()), XfFormat(xf)));
                }
                break;
            }
            case rt::kLabel:
            case rt::kRString: {
                const uint32_t row = r.U16(), col = r.U16();
                const uint16_t xf = r.U16();
                Add(row, col, TextText(String(r, 2), XfFormat(xf)));
                break;
            }
            case rt::kLabelSst: {
                const uint32_t row = r.U16(), col = r.U16();
                const uint16_t xf = r.U16();
                const uint32_t index = r.U32();
                if (index >= sst_.size()) {
                    throw rtl::EWorkbookDamaged("A LABELSST cell refers to string " +
                                                std::to_string(index) + " of a table of " +
                                                std::to_string(sst_.size()) + ".");
                }
                AddShared(row, col, index, XfFormat(xf));
                break;
            }
            case rt::kBoolErr: {
                const uint32_t row = r.U16(), col = r.U16();
                r.U16();
                Add(row, col, BoolErrText(r));
                break;
            }
            case rt::kShrFmla:
            case 0x00BC: {
                SharedFormula f = ReadRange(r);
                r.Skip(2);
                TakeTokens(r, r.U16(), f);
                shared_[Key(f.firstRow, f.firstCol)] = f;
                break;
            }
            case rt::kArray:
            case rt::kArray2: {
                SharedFormula f = ReadRange(r);
                size_t cce;
                if (biff_ == 2) {
                    r.Skip(1);
                    cce = r.U8();
                } else {
                    r.Skip(biff_ >= 5 ? 6 : 2);
                    cce = r.U16();
                }
                TakeTokens(r, cce, f);
                arrays_[Key(f.firstRow, f.firstCol)] = f;
                break;
            }
            case 0x0036:
            case 0x0236:
                TableRecord(r);
                break;
            case rt::kHlink:
                if (biff_ >= 8) sheet.hyperlinks.push_back(ParseHyperlink(rec.data));
                break;
            case rt::kDimensions:
                ReserveCells(r, reader.Remaining());
                break;
            default:
                GlobalRecord(rec, reader);
                break;
        }
    }

    // The used range announced before the cells. It is only a claim: no more cells are made
    // room for than the rest of the stream could hold at 6 bytes each (a MULRK entry).
    void ReserveCells(ByteReader& r, size_t streamLeft) {
        if (!cells_.empty() || r.Remaining() < (biff_ >= 8 ? 12u : 8u)) return;
        const uint64_t firstRow = biff_ >= 8 ? r.U32() : r.U16();
        const uint64_t lastRow = biff_ >= 8 ? r.U32() : r.U16();
        const uint64_t firstCol = r.U16(), lastCol = r.U16();
        if (lastRow <= firstRow || lastCol <= firstCol) return;
        cells_.reserve(std::min((lastRow - firstRow) * (lastCol - firstCol), streamLeft / 6));
    }

    // A data table: every cell of it shows {=TABLE(row input,column input)}.
    void TableRecord(ByteReader& r) {
        SharedFormula range = ReadRange(r);
        const uint16_t flags = biff_ == 2 ? r.U8() : r.U16();
        const uint32_t row1 = r.U16(), col1 = r.U16();
        std::string inputs;
        if (flags & 0x08) {  // two inputs: row input, then column input
            const uint32_t row2 = r.U16(), col2 = r.U16();
            inputs = CellName(row1, col1) + "," + CellName(row2, col2);
        } else if (flags & 0x04) {
            inputs = CellName(row1, col1) + ",";
        } else {
            inputs = "," + CellName(row1, col1);
        }
        tables_[Key(range.firstRow, range.firstCol)] = "{=TABLE(" + inputs + ")}";
    }

    static std::string BoolErrText(ByteReader& r) {
        const uint8_t value = r.U8();
        const bool error = r.U8() != 0;
        if (error) return ErrorText(value);
        return value ? "TRUE" : "FALSE";
    }

    static SharedFormula ReadRange(ByteReader& r) {
        SharedFormula f;
        f.firstRow = r.U16();
        f.lastRow = r.U16();
        f.firstCol = r.U8();
        f.lastCol = r.U8();
        return f;
    }

    static void TakeTokens(ByteReader& r, size_t cce, SharedFormula& f) {
        f.tokens = r.Bytes(std::min(cce, r.Remaining()));
        f.extra = r.Rest();
    }

    // FORMULA of BIFF3 and later (`withChain`: BIFF5/8, which add a 4-byte field).
    void FormulaRecord(ByteReader& r, bool withChain) {
        const uint32_t row = r.U16(), col = r.U16();
        r.Skip(2 + 8 + 2);  // XF, cached result, flags
        if (withChain) r.Skip(4);
        Formula(row, col, r, r.U16());
    }

    void Formula(uint32_t row, uint32_t col, ByteReader& r, size_t cce) {
        const auto tokens = r.Bytes(std::min(cce, r.Remaining()));
        const auto extra = r.Rest();
        // A lone ptgExp points at the shared or array formula that holds the tokens, a ptgTbl
        // at the TABLE record of a data table.
        const size_t expSize = biff_ == 2 ? 4 : 5;
        const uint8_t first = tokens.empty() ? 0 : std::to_integer<uint8_t>(tokens[0]);
        if (tokens.size() >= expSize && (first == 0x01 || first == 0x02)) {
            PendingFormula p{row, col, U16At(tokens, 1),
                             biff_ == 2 ? std::to_integer<uint32_t>(tokens[3]) : U16At(tokens, 3)};
            pending_.push_back(p);
            Add(row, col, "=");
            return;
        }
        Add(row, col, std::string("=").append(DecompileFormula(tokens, extra, env_, row, col)));
    }

    void ResolveFormulas() {
        if (pending_.empty()) return;
        std::map<uint64_t, std::string> texts, arrayTexts;
        for (const auto& p : pending_) {
            std::string text;
            if (auto it = shared_.find(Key(p.anchorRow, p.anchorCol)); it != shared_.end()) {
                text = std::string("=").append(
                    DecompileFormula(it->second.tokens, it->second.extra, env_, p.row, p.col));
            } else if (auto a = arrays_.find(Key(p.anchorRow, p.anchorCol)); a != arrays_.end()) {
                // Every cell of the range shows the formula of its first cell, read once.
                auto [known, added] = arrayTexts.try_emplace(a->first);
                if (added) {
                    known->second = "{=" +
                                    DecompileFormula(a->second.tokens, a->second.extra, env_,
                                                     p.anchorRow, p.anchorCol) +
                                    "}";
                }
                text = known->second;
            } else if (auto t = tables_.find(Key(p.anchorRow, p.anchorCol)); t != tables_.end()) {
                text = t->second;
            } else {
                text = "=";
            }
            texts[Key(p.row, p.col)] = std::move(text);
        }
        for (auto& cell : cells_) {
            if (cell.text != "=") continue;
            if (auto it = texts.find(Key(cell.row, cell.col)); it != texts.end())
                cell.text = it->second;
        }
    }

    void Finish(Sheet& sheet) {
        // A cell written twice shows its last record.
        OrderCells(cells_);
        for (const auto& c : cells_) {
            sheet.lastRow = std::max(sheet.lastRow, c.row + 1);
            sheet.lastCol = std::max(sheet.lastCol, c.col + 1);
        }
        sheet.cells = std::move(cells_);
        cells_ = {};
    }

    int biff_;
    CodepageDecoder decoder_;
    bool date1904_ = false;
    std::map<uint16_t, std::string> formats_;
    uint16_t formatCount_ = 0;
    std::vector<uint16_t> xfFormat_;
    std::vector<std::string> sst_;
    std::vector<SheetEntry> sheets_;
    std::optional<uint16_t> activeTab_;
    FormulaEnv env_;
    std::vector<CellText> cells_;
    struct SharedCell {
        uint32_t cell, index;  // positions in cells_ and sst_
    };
    std::vector<SharedCell> sharedCells_;
    std::map<uint64_t, SharedFormula> shared_, arrays_;
    std::map<uint64_t, std::string> tables_;
    std::vector<PendingFormula> pending_;
    // About a second of string building; real sheets stay far below.
    size_t formulaBudget_ = size_t{1} << 30;
    TextBudget textBudget_;

public:
    void UseDecoder() { env_.decoder = &decoder_; }
};

struct Bof {
    uint16_t type = 0, version = 0, docType = 0;
    size_t length = 0;
};

std::optional<Bof> ReadBof(std::span<const std::byte> data) {
    if (data.size() < 8) return std::nullopt;
    Bof bof;
    bof.type = U16At(data, 0);
    bof.length = U16At(data, 2);
    if (bof.type != rt::kBof && bof.type != rt::kBof2 && bof.type != rt::kBof3 &&
        bof.type != rt::kBof4) {
        return std::nullopt;
    }
    if (bof.length < 4 || bof.length > 20 || data.size() < 4 + bof.length) return std::nullopt;
    bof.version = U16At(data, 4);
    bof.docType = U16At(data, 6);
    return bof;
}

bool KnownDocType(uint16_t docType) {
    return docType == 0x0010 || docType == 0x0020 || docType == 0x0040 || docType == 0x0100;
}

}  // namespace

bool LooksLikeRawBiff(std::span<const std::byte> data) {
    auto bof = ReadBof(data);
    return (bof && bof->type != rt::kBof && KnownDocType(bof->docType)) ||
           LooksLikePocketExcel(data);
}

Workbook ReadRawBiff(std::span<const std::byte> data) {
    if (LooksLikePocketExcel(data)) return ReadPocketExcel(data);
    auto bof = ReadBof(data);
    if (!bof || bof->type == rt::kBof) throw rtl::EWorkbookError::NotSupported();
    const int biff = bof->type == rt::kBof2 ? 2 : bof->type == rt::kBof3 ? 3 : 4;
    const auto decrypted = DecryptStream(data, false);
    const std::span<const std::byte> view = decrypted ? *decrypted : data;
    BookReader book(biff);
    book.UseDecoder();
    RecordReader reader(view);
    Record first;
    reader.Next(first);
    if (biff == 4 && bof->docType == kBiff4Workbook) {
        book.ReadGlobals(reader);
        return book.ReadWorkbookSheets(view, reader);
    }
    Workbook result;
    book.ReadSheet(reader, result.active);
    return result;
}

Workbook ReadBiffStream(std::span<const std::byte> data) {
    auto bof = ReadBof(data);
    if (!bof || bof->type != rt::kBof) {
        throw rtl::EWorkbookDamaged("The workbook stream does not start with a BOF record.");
    }
    const bool biff8 = bof->version == 0x0600 || (bof->version != 0x0500 && bof->length >= 16);
    if (bof->docType != kWorkbookGlobals) {
        throw rtl::EWorkbookDamaged(
            "The workbook stream does not start with the workbook globals.");
    }
    const auto decrypted = DecryptStream(data, biff8);
    const std::span<const std::byte> view = decrypted ? *decrypted : data;
    BookReader book(biff8 ? 8 : 5);
    book.UseDecoder();
    RecordReader reader(view);
    Record first;
    reader.Next(first);
    book.ReadGlobals(reader);
    return book.ReadWorkbookSheets(view, reader);
}

}  // namespace wb::biff
