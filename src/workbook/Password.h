#pragma once
// What the BIFF and OOXML decryptions share: the built-in default password and the byte forms
// that their key derivations hash.
#include <cstdint>
#include <string_view>
#include <vector>

namespace wb {

// The password a workbook is encrypted with when its author gave none.
inline constexpr std::string_view kDefaultPassword = "VelvetSweatshop";

// A password as the key derivations hash it: UTF-16 little-endian, no terminator.
inline std::vector<uint8_t> PasswordBytes(std::string_view ascii) {
    std::vector<uint8_t> out;
    out.reserve(ascii.size() * 2);
    for (char c : ascii) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

inline std::vector<uint8_t> LittleEndian32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

}  // namespace wb
