#include "workbook/biff/PocketExcel.h"

#include <algorithm>
#include <string>

#include "rtl/Exceptions.h"
#include "workbook/NumberFormat.h"
#include "workbook/SheetText.h"
#include "workbook/biff/ByteReader.h"
#include "workbook/biff/Formula.h"
#include "workbook/biff/Text.h"

namespace wb::biff {

namespace {

// Record numbers. Each record is [number u8][length u16][body].
// Blank cells (0x01) deliver nothing and are passed over with the other records.
constexpr uint8_t kNumber = 0x03, kLabel = 0x04, kBoolErr = 0x05, kFormula = 0x06, kBof = 0x09,
                  kEof = 0x0A, kWindow1 = 0x3D, kBoundSheet = 0x85;
constexpr uint16_t kGlobals = 0x0005, kWorksheet = 0x0010;

struct PxlRecord {
    uint8_t type = 0;
    size_t offset = 0;
    std::span<const std::byte> data;
};

class PxlReader {
public:
    explicit PxlReader(std::span<const std::byte> data) : data_(data) {}
    bool Next(PxlRecord& rec) {
        if (pos_ >= data_.size()) return false;
        if (data_.size() - pos_ < 3) {
            throw rtl::EWorkbookDamaged("The Pocket Excel file ends inside a record header.");
        }
        const size_t length = U16At(data_, pos_ + 1);
        if (data_.size() - pos_ - 3 < length) {
            throw rtl::EWorkbookDamaged("A Pocket Excel record at offset " + std::to_string(pos_) +
                                        " runs past the end of the file.");
        }
        rec.type = std::to_integer<uint8_t>(data_[pos_]);
        rec.offset = pos_;
        rec.data = data_.subspan(pos_ + 3, length);
        pos_ += 3 + length;
        return true;
    }

private:
    std::span<const std::byte> data_;
    size_t pos_ = 0;
};

// Pocket Excel 1.0 stores 8-bit characters, 2.0 UTF-16; the space left in the record tells.
std::string Chars(ByteReader& r, size_t cch) {
    if (r.Remaining() >= cch * 2 && cch > 0) return Utf16ToUtf8(r.Bytes(cch * 2));
    return Latin1ToUtf8(r.Bytes(cch));
}

void ReadSheet(PxlReader& reader, Sheet& sheet) {
    TextBudget budget;
    FormulaEnv env;
    env.biff = 5;  // cell references of one-byte columns, as in BIFF5
    PxlRecord rec;
    while (reader.Next(rec)) {
        if (rec.type == kEof) break;
        ByteReader r(rec.data, "Pocket Excel cell record");
        if (rec.type != kNumber && rec.type != kLabel && rec.type != kBoolErr &&
            rec.type != kFormula) {
            continue;
        }
        const uint32_t row = r.U16();
        const uint32_t col = r.U8();
        r.U16();  // XF
        std::string text;
        switch (rec.type) {
            case kNumber:
                text = FormatNumber(r.F64(), "General");
                break;
            case kLabel:
                text = Chars(r, r.U16());
                break;
            case kBoolErr: {
                const uint8_t value = r.U8();
                text = r.U8() ? ErrorText(value) : value ? "TRUE" : "FALSE";
                break;
            }
            default: {
                r.Skip(8 + 1);
                const size_t cce = r.U16();
                text = std::string("=").append(
                    DecompileFormula(r.Bytes(std::min(cce, r.Remaining())), {}, env, row, col));
                break;
            }
        }
        budget.Spend(text.size());
        sheet.cells.push_back({row, col, std::move(text)});
        sheet.lastRow = std::max(sheet.lastRow, row + 1);
        sheet.lastCol = std::max(sheet.lastCol, col + 1);
    }
    std::stable_sort(sheet.cells.begin(), sheet.cells.end(),
                     [](const CellText& a, const CellText& b) {
                         return a.row != b.row ? a.row < b.row : a.col < b.col;
                     });
}

}  // namespace

bool LooksLikePocketExcel(std::span<const std::byte> data) {
    if (data.size() < 7 || std::to_integer<uint8_t>(data[0]) != kBof) return false;
    const size_t length = U16At(data, 1);
    const uint16_t docType = U16At(data, 5);
    return length >= 4 && length <= 16 && docType == kGlobals;
}

Workbook ReadPocketExcel(std::span<const std::byte> data) {
    if (!LooksLikePocketExcel(data)) throw rtl::EWorkbookError::NotSupported();
    PxlReader reader(data);
    PxlRecord rec;
    reader.Next(rec);
    Workbook book;
    size_t active = 0;
    bool window = false;
    while (reader.Next(rec) && rec.type != kEof) {
        ByteReader r(rec.data, "Pocket Excel workbook record");
        if (rec.type == kBoundSheet) {
            r.U16();  // options
            const size_t cch = r.U8();
            book.sheetNames.push_back(Chars(r, cch));
        } else if (rec.type == kWindow1 && !window && rec.data.size() >= 12) {
            active = U16At(rec.data, 10);
            window = true;
        }
    }
    if (book.sheetNames.empty())
        throw rtl::EWorkbookDamaged("The Pocket Excel file holds no sheets.");
    if (active >= book.sheetNames.size()) active = 0;
    book.activeIndex = active;
    book.active.name = book.sheetNames[active];
    // The worksheets follow the globals in the order of their names.
    size_t index = 0;
    while (reader.Next(rec)) {
        if (rec.type != kBof || rec.data.size() < 4 || U16At(rec.data, 2) != kWorksheet) continue;
        if (index++ == active) {
            ReadSheet(reader, book.active);
            return book;
        }
    }
    throw rtl::EWorkbookDamaged("The Pocket Excel sheet \"" + book.active.name + "\" is missing.");
}

}  // namespace wb::biff
