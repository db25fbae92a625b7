#pragma once
// One input of the number-format fuzz target: 8 bytes of a double, one byte choosing the date
// system, then the format code.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "workbook/NumberFormat.h"

inline void RunNumberFormatInput(const uint8_t* data, size_t size) {
    if (size < 9) return;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const bool date1904 = (data[8] & 1) != 0;
    const std::string_view format(reinterpret_cast<const char*>(data + 9), size - 9);
    (void)wb::FormatNumber(value, format, date1904);
    (void)wb::FormatText(format, format);
}
