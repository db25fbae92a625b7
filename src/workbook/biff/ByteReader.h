#pragma once
// Little-endian reading inside one record's bytes: every read is checked against the end, so a
// parser can never run past the data it was given.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "rtl/Exceptions.h"

namespace wb::biff {

// The little-endian 16-bit value at `at`; the caller has checked the bounds.
inline uint16_t U16At(std::span<const std::byte> s, size_t at) {
    return static_cast<uint16_t>(std::to_integer<uint16_t>(s[at]) |
                                 (std::to_integer<uint16_t>(s[at + 1]) << 8));
}

class ByteReader {
public:
    // `what` names the structure in the damage message ("FORMULA record", ...).
    ByteReader(std::span<const std::byte> data, std::string_view what) : data_(data), what_(what) {}

    size_t Remaining() const { return data_.size() - pos_; }
    size_t Position() const { return pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    std::span<const std::byte> Rest() const { return data_.subspan(pos_); }

    uint8_t U8() { return std::to_integer<uint8_t>(Bytes(1)[0]); }
    uint16_t U16() {
        auto b = Bytes(2);
        return static_cast<uint16_t>(Byte(b, 0) | (Byte(b, 1) << 8));
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        auto b = Bytes(4);
        return Byte(b, 0) | (Byte(b, 1) << 8) | (Byte(b, 2) << 16) | (Byte(b, 3) << 24);
    }
    double F64() {
        auto b = Bytes(8);
        uint64_t bits = 0;
        for (size_t i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(Byte(b, i)) << (8 * i);
        return std::bit_cast<double>(bits);
    }
    std::span<const std::byte> Bytes(size_t n) {
        if (n > Remaining()) Truncated();
        auto out = data_.subspan(pos_, n);
        pos_ += n;
        return out;
    }
    void Skip(size_t n) { Bytes(n); }

    [[noreturn]] void Truncated() const {
        throw rtl::EWorkbookDamaged("The " + std::string(what_) + " is truncated.");
    }

private:
    static uint32_t Byte(std::span<const std::byte> b, size_t i) {
        return std::to_integer<uint32_t>(b[i]);
    }

    std::span<const std::byte> data_;
    size_t pos_ = 0;
    std::string_view what_;
};

}  // namespace wb::biff
