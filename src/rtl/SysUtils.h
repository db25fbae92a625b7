#pragma once
// Runtime helpers with the exact semantics the window's handlers rely on.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace rtl {

// Whole number from text: leading blanks (U+0020), one optional sign, then decimal digits or
// hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may follow. Decimal values must
// fit in 32 signed bits. Raises EConvertError "''<text>'' n'est pas une valeur entière valide".
int32_t StrToInt(std::string_view text);

// Local date and time, to the millisecond.
struct TDateTime {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Formats with the pattern tokens yyyy, yy, mm (month, or minutes right after an hour token),
// dd, hh, nn, ss and zzz; any other character is copied as is. Always a 24-hour clock.
std::string FormatDateTime(std::string_view pattern, const TDateTime& t);

// Seams: tests replace these to fix the clock and to record pauses instead of waiting.
using NowFunc = std::function<TDateTime()>;
using SleepFunc = std::function<void(unsigned milliseconds)>;
void SetNowFunc(NowFunc f);      // empty restores the system clock
void SetSleepFunc(SleepFunc f);  // empty restores the real pause
TDateTime Now();
void Sleep(unsigned milliseconds);

}  // namespace rtl
