#include "rtl/SysUtils.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "rtl/Exceptions.h"

namespace rtl {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

NowFunc& NowSeam() {
    static NowFunc f;
    return f;
}

SleepFunc& SleepSeam() {
    static SleepFunc f;
    return f;
}

void AppendPadded(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

}  // namespace

int32_t StrToInt(std::string_view text) {
    auto fail = [&]() -> EConvertError {
        return EConvertError("''" + std::string(text) + "'' n'est pas une valeur entière valide");
    };
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size()) throw fail();

    // Hexadecimal takes the 32-bit pattern (so $FFFFFFFF is -1); decimal must stay in range.
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        int d = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0) throw fail();
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        if (value > 0xFFFFFFFFull) throw fail();
    }
    if (hex) {
        auto bits = static_cast<uint32_t>(value);
        if (negative) bits = 0u - bits;
        return static_cast<int32_t>(bits);
    }
    if (negative ? value > 0x80000000ull : value > 0x7FFFFFFFull) throw fail();
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(value))
                    : static_cast<int32_t>(value);
}

std::string FormatDateTime(std::string_view pattern, const TDateTime& t) {
    std::string out;
    bool afterHour = false;  // "mm" right after an hour token means minutes
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        char lc = static_cast<char>(c | 0x20);
        size_t run = 1;
        while (i + run < pattern.size() && (pattern[i + run] | 0x20) == lc) ++run;
        switch (lc) {
            case 'y':
                if (run >= 3)
                    AppendPadded(out, t.Year, 4);
                else
                    AppendPadded(out, t.Year % 100, 2);
                afterHour = false;
                break;
            case 'm':
                AppendPadded(out, afterHour ? t.Minute : t.Month, run >= 2 ? 2 : 1);
                afterHour = false;
                break;
            case 'd':
                AppendPadded(out, t.Day, run >= 2 ? 2 : 1);
                afterHour = false;
                break;
            case 'h':
                AppendPadded(out, t.Hour, run >= 2 ? 2 : 1);
                afterHour = true;
                break;
            case 'n':
                AppendPadded(out, t.Minute, run >= 2 ? 2 : 1);
                afterHour = false;
                break;
            case 's':
                AppendPadded(out, t.Second, run >= 2 ? 2 : 1);
                afterHour = false;
                break;
            case 'z':
                AppendPadded(out, t.Millisecond, run >= 3 ? 3 : 1);
                afterHour = false;
                break;
            default:
                out.append(pattern.substr(i, run));
                break;
        }
        i += run;
    }
    return out;
}

void SetNowFunc(NowFunc f) {
    NowSeam() = std::move(f);
}
void SetSleepFunc(SleepFunc f) {
    SleepSeam() = std::move(f);
}

TDateTime Now() {
    if (NowSeam()) return NowSeam()();
    auto now = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
    std::tm local{};
    localtime_r(&secs, &local);
    return TDateTime{local.tm_year + 1900,
                     local.tm_mon + 1,
                     local.tm_mday,
                     local.tm_hour,
                     local.tm_min,
                     local.tm_sec,
                     static_cast<int>(ms.count())};
}

void Sleep(unsigned milliseconds) {
    if (SleepSeam()) return SleepSeam()(milliseconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace rtl
