#include <gtest/gtest.h>

#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace {

struct Accepted {
    const char* text;
    int32_t value;
};

TEST(StrToInt, AcceptsWhatTheRuntimeAccepts) {
    const Accepted cases[] = {
        {"3", 3},
        {" 3", 3},
        {"   12", 12},
        {"+2", 2},
        {"03", 3},
        {"-1", -1},
        {"$1F", 31},
        {"0x1f", 31},
        {"0X1F", 31},
        {"x10", 16},
        {"X10", 16},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"$7FFFFFFF", INT32_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(rtl::StrToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(StrToInt, RefusesWithTheConversionMessage) {
    const char* refused[] = {"",    " ",          "+",   "-",           "two", "2 ",
                             "3a",  "2147483648", "\t3", "-2147483649", "$",   "0x",
                             "1.5", "$100000000", "+-1", "３"};
    for (const char* text : refused) {
        try {
            rtl::StrToInt(text);
            ADD_FAILURE() << "accepted \"" << text << '"';
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message(),
                      "''" + std::string(text) + "'' n'est pas une valeur entière valide");
        }
    }
}

TEST(FormatDateTime, TimestampPatternIsFourteenDigitsOnA24HourClock) {
    EXPECT_EQ(rtl::FormatDateTime("yyyymmddhhnnss", {2026, 2, 3, 9, 5, 7, 0}), "20260203090507");
    EXPECT_EQ(rtl::FormatDateTime("yyyymmddhhnnss", {2026, 12, 31, 15, 4, 5, 999}),
              "20261231150405");
    EXPECT_EQ(rtl::FormatDateTime("yyyymmddhhnnss", {2027, 1, 1, 0, 30, 0, 0}), "20270101003000");
    // "mm" right after an hour token means minutes.
    EXPECT_EQ(rtl::FormatDateTime("hh:mm", {2026, 2, 3, 9, 5, 7, 0}), "09:05");
}

}  // namespace
