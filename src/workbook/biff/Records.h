#pragma once
// The BIFF record layer: a stream of [type u16][length u16][body] records.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace wb::biff {

// Record types, with the BIFF versions that use each number.
namespace rt {
constexpr uint16_t kBlank2 = 0x0001, kInteger2 = 0x0002, kNumber2 = 0x0003, kLabel2 = 0x0004,
                   kBoolErr2 = 0x0005, kFormula = 0x0006, kString2 = 0x0007, kBof2 = 0x0009,
                   kEof = 0x000A, kExternSheet = 0x0017, kName = 0x0018, kFormat2 = 0x001E,
                   kArray2 = 0x0021, kDateMode = 0x0022, kExternName = 0x0023, kFilePass = 0x002F,
                   kContinue = 0x003C, kWindow1 = 0x003D, kCodePage = 0x0042, kXf2 = 0x0043,
                   kIxfe2 = 0x0044, kBoundSheet = 0x0085, kBundleSheet = 0x008F, kMulRk = 0x00BD,
                   kMulBlank = 0x00BE, kRString = 0x00D6, kXf = 0x00E0, kInterfaceHdr = 0x00E1,
                   kSst = 0x00FC, kLabelSst = 0x00FD, kUsrExcl = 0x0194, kFileLock = 0x0195,
                   kSupBook = 0x01AE, kHlink = 0x01B8, kRrdInfo = 0x0196, kRrdHead = 0x0138,
                   kBlank = 0x0201, kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205,
                   kFormula3 = 0x0206, kString = 0x0207, kBof3 = 0x0209, kName3 = 0x0218,
                   kArray = 0x0221, kXf3 = 0x0243, kRk = 0x027E, kFormula4 = 0x0406, kBof4 = 0x0409,
                   kXf4 = 0x0443, kShrFmla = 0x04BC, kBof = 0x0809, kFormat = 0x041E,
                   kDimensions = 0x0200;
}  // namespace rt

// BIFF8 records hold at most this many body bytes; BIFF2-5 fewer.
constexpr size_t kMaxRecordBody = 8224;

struct Record {
    uint16_t type = 0;
    size_t offset = 0;  // stream offset of the record header
    std::span<const std::byte> data;
};

class RecordReader {
public:
    explicit RecordReader(std::span<const std::byte> stream, size_t start = 0)
        : stream_(stream), pos_(start) {}

    // The next record; false at the end of the stream. A header or body that runs past the end
    // of the stream, or a body longer than any BIFF record, is damage.
    bool Next(Record& rec);
    // Type of the next record without consuming it; false when no complete header follows.
    bool PeekType(uint16_t& type) const;
    size_t Position() const { return pos_; }
    size_t Remaining() const { return stream_.size() - std::min(pos_, stream_.size()); }

    // The bodies of the CONTINUE records that directly follow, consumed.
    std::vector<std::span<const std::byte>> TakeContinues();

private:
    std::span<const std::byte> stream_;
    size_t pos_;
};

}  // namespace wb::biff
