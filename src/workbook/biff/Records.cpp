#include "workbook/biff/Records.h"

#include <string>

#include "rtl/Exceptions.h"
#include "workbook/biff/ByteReader.h"

namespace wb::biff {

namespace {

std::string Hex(unsigned value) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out = "0x0000";
    for (int i = 5; i >= 2; --i, value >>= 4) out[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return out;
}

}  // namespace

bool RecordReader::PeekType(uint16_t& type) const {
    if (pos_ > stream_.size() || stream_.size() - pos_ < 4) return false;
    type = U16At(stream_, pos_);
    return true;
}

bool RecordReader::Next(Record& rec) {
    if (pos_ >= stream_.size()) return false;
    if (stream_.size() - pos_ < 4) {
        throw rtl::EWorkbookDamaged("The workbook stream ends inside a record header at offset " +
                                    std::to_string(pos_) + ".");
    }
    const uint16_t type = U16At(stream_, pos_);
    const size_t length = U16At(stream_, pos_ + 2);
    if (length > kMaxRecordBody) {
        throw rtl::EWorkbookDamaged("The record " + Hex(type) + " at offset " +
                                    std::to_string(pos_) + " is longer than any BIFF record (" +
                                    std::to_string(length) + " bytes).");
    }
    if (stream_.size() - pos_ - 4 < length) {
        throw rtl::EWorkbookDamaged("The record " + Hex(type) + " at offset " +
                                    std::to_string(pos_) + " runs past the end of the stream.");
    }
    rec.type = type;
    rec.offset = pos_;
    rec.data = stream_.subspan(pos_ + 4, length);
    pos_ += 4 + length;
    return true;
}

std::vector<std::span<const std::byte>> RecordReader::TakeContinues() {
    std::vector<std::span<const std::byte>> parts;
    uint16_t type = 0;
    while (PeekType(type) && type == rt::kContinue) {
        Record rec;
        Next(rec);
        parts.push_back(rec.data);
    }
    return parts;
}

}  // namespace wb::biff
