#include "workbook/NumberFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    double value;
    const char* format;
    const char* shown;
    bool date1904 = false;
};

void ExpectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(wb::FormatNumber(c.value, c.format, c.date1904), c.shown)
            << c.value << " under [" << c.format << "]" << (c.date1904 ? " (1904)" : "");
    }
}

TEST(NumberFormatTest, GeneralKeepsElevenSignificantDigits) {
    ExpectAll({
        {0, "General", "0"},
        {1, "General", "1"},
        {-1.5, "General", "-1.5"},
        {0.1 + 0.2, "General", "0.3"},
        {1.0 / 3, "General", "0.33333333333"},
        {2.0 / 3, "General", "0.66666666667"},
        {12345678901.0, "General", "12345678901"},
        {123456789012.0, "General", "1.23457E+11"},
        {1e-10, "General", "1E-10"},
        {0.000123, "General", "0.000123"},
        {99999999999.6, "General", "1E+11"},
        {1234.5, "", "1234.5"},
        {-1234.5, "general", "-1234.5"},
    });
}

TEST(NumberFormatTest, FixedDecimalsThousandsPercentRoundHalfAwayFromZero) {
    ExpectAll({
        {2.675, "0.00", "2.68"},
        {-2.675, "0.00", "-2.68"},
        {0.5, "0", "1"},
        {1.5, "0", "2"},
        {-0.4, "0", "0"},
        {1234567.891, "#,##0", "1,234,568"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0, "#,##0", "0"},
        {999.999, "#,##0.00", "1,000.00"},
        {5, "0,000", "0,005"},
        {0.256, "0%", "26%"},
        {0.256, "0.00%", "25.60%"},
        {1.5, "#.##", "1.5"},
        {1, "#.##", "1."},
        {0.5, ".00", ".50"},
        {12.5, ".00", "12.50"},
        {1234567, "#,##0,", "1,235"},
        {1234567, "0.0,,", "1.2"},
        {5551234, "000-0000", "555-1234"},
        {7, "00000", "00007"},
        {1.25, "0.0?", "1.25"},
        {1.2, "0.0?", "1.2 "},
        {3, "??0", "  3"},
    });
}

TEST(NumberFormatTest, Scientific) {
    ExpectAll({
        {12345.678, "0.00E+00", "1.23E+04"},
        {0.00012345, "0.00E+00", "1.23E-04"},
        {0, "0.00E+00", "0.00E+00"},
        {9.999, "0.00E+00", "1.00E+01"},
        {-12345, "0.0E+0", "-1.2E+4"},
        {12345, "0.0E-0", "1.2E4"},
        {12345, "##0.0E+0", "12.3E+3"},
        {1234567, "##0.0E+0", "1.2E+6"},
    });
}

TEST(NumberFormatTest, Fractions) {
    ExpectAll({
        {0.5, "# ?/?", " 1/2"},
        {1.25, "# ?/?", "1 1/4"},
        {2, "# ?/?", "2    "},
        {0.3333, "# ?\?/??", "  1/3 "},
        {3.14159, "# ?\?/??", "3 14/99"},
        {3.14159, "# ?/?", "3 1/7"},
        {1.75, "?/?", "7/4"},
        {0.375, "# ?/8", " 3/8"},
        {0.3, "# ?\?/100", " 30/100"},
    });
}

TEST(NumberFormatTest, SectionsBySignAndCondition) {
    ExpectAll({
        {-5, "0;(0)", "(5)"},
        {5, "0;(0)", "5"},
        {0, "0;(0);\"zero\"", "zero"},
        {-1234.5, "#,##0.00_);[Red](#,##0.00)", "(1,234.50)"},
        {1234.5, "#,##0.00_);[Red](#,##0.00)", "1,234.50 "},
        {0, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)", " - "},
        {-3, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)", " (3)"},
        {-2, "0", "-2"},
        {50, "[<100]\"low\";\"high\"", "low"},
        {150, "[<100]\"low\";\"high\"", "high"},
        {5, "0;;;@", "5"},
    });
}

TEST(NumberFormatTest, TagsEscapesAndLiterals) {
    ExpectAll({
        {1234.5, "[$-409]#,##0.00", "1,234.50"},
        {1234.5, "[$€-407]#,##0.00", "€1,234.50"},
        {1234.5, "\"$\"#,##0.00", "$1,234.50"},
        {12, "0\" kg\"", "12 kg"},
        {12, "0\\ \\k\\g", "12 kg"},
        {12, "[Blue]0", "12"},
        {12, "[Color 10]0", "12"},
        {7, "\"No. \"0", "No. 7"},
        {12, "General\" pcs\"", "12 pcs"},
    });
}

TEST(NumberFormatTest, DatesInThe1900System) {
    ExpectAll({
        {45292, "d/m/yyyy", "1/1/2024"},
        {45292, "dd/mm/yyyy", "01/01/2024"},
        {45292, "m/d/yyyy", "1/1/2024"},
        {45322.5, "yyyy-mm-dd hh:mm", "2024-01-31 12:00"},
        {45292, "d-mmm-yy", "1-Jan-24"},
        {45292, "dddd, mmmm d, yyyy", "Monday, January 1, 2024"},
        {45292, "ddd mmmmm", "Mon J"},
        {1, "yyyy-mm-dd", "1900-01-01"},
        {59, "yyyy-mm-dd", "1900-02-28"},
        {60, "yyyy-mm-dd", "1900-02-29"},
        {61, "yyyy-mm-dd", "1900-03-01"},
        {0, "yyyy-mm-dd", "1900-01-00"},
        {2958465, "yyyy-mm-dd", "9999-12-31"},
        {45292, "[$-F800]dddd, mmmm dd, yyyy", "Monday, January 1, 2024"},
        {45292, "[$-409]d-mmm-yyyy;@", "1-Jan-2024"},
        {-1, "yyyy-mm-dd", "-1"},
    });
}

TEST(NumberFormatTest, TimesMinutesAmPmAndElapsed) {
    ExpectAll({
        {0.5, "h:mm:ss", "12:00:00"},
        {0.75, "h:mm AM/PM", "6:00 PM"},
        {0.25, "h:mm AM/PM", "6:00 AM"},
        {0, "h:mm AM/PM", "12:00 AM"},
        {0.5, "hh:mm a/p", "12:00 p"},
        {1.5, "[h]:mm", "36:00"},
        {2.5, "[h]:mm:ss", "60:00:00"},
        {0.0625, "[mm]:ss", "90:00"},
        {0.5 + 5.0 / 1440, "h:mm", "12:05"},
        {5.0 / 1440 + 7.0 / 86400, "mm:ss", "05:07"},
        {45292 + 5.0 / 1440, "m/d/yyyy h:mm", "1/1/2024 0:05"},
        {1.25 / 86400, "h:mm:ss.0", "0:00:01.3"},
        {1.25 / 86400, "mm:ss.00", "00:01.25"},
        {0.99999999, "h:mm:ss", "0:00:00"},
        {1.0 / 86400 * 59.6, "h:mm:ss", "0:01:00"},
        {5.0 / 1440 + 7.0 / 86400, "mmss.0", "0507.0"},
    });
}

TEST(NumberFormatTest, Date1904System) {
    ExpectAll({
        {0, "yyyy-mm-dd", "1904-01-01", true},
        {1, "yyyy-mm-dd", "1904-01-02", true},
        {43830, "yyyy-mm-dd", "2024-01-01", true},
        {0, "dddd", "Friday", true},
        {43830, "yyyy-mm-dd", "2019-12-31", false},
    });
}

TEST(NumberFormatTest, TextSectionAddsLiterals) {
    EXPECT_EQ(wb::FormatText("abc", "@"), "abc");
    EXPECT_EQ(wb::FormatText("abc", "\"Key: \"@"), "Key: abc");
    EXPECT_EQ(wb::FormatText("abc", "0;-0;0;\"[\"@\"]\""), "[abc]");
    EXPECT_EQ(wb::FormatText("abc", "0.00"), "abc");
    EXPECT_EQ(wb::FormatText("abc", "General"), "abc");
    EXPECT_EQ(wb::FormatText("abc", "0;0;0;\"hidden\""), "hidden");
    EXPECT_EQ(wb::FormatText("abc", "_(@_)"), " abc ");
    // "General" in the text section stands for the text, as "@" does.
    EXPECT_EQ(wb::FormatText("foo", "0;-0;0;[Yellow]General\\ "), "foo ");
    EXPECT_EQ(wb::FormatText("foo", "0;-0;0;general"), "foo");
    EXPECT_EQ(wb::FormatText("foo", "General\" units\""), "foo");
}

TEST(NumberFormatTest, BuiltinIds) {
    EXPECT_EQ(wb::BuiltinNumberFormat(0), "General");
    EXPECT_EQ(wb::BuiltinNumberFormat(14), "m/d/yyyy");
    EXPECT_EQ(wb::BuiltinNumberFormat(22), "m/d/yyyy h:mm");
    EXPECT_EQ(wb::BuiltinNumberFormat(49), "@");
    EXPECT_EQ(wb::BuiltinNumberFormat(30), "");
    EXPECT_EQ(wb::BuiltinNumberFormat(50), "");
    EXPECT_EQ(wb::BuiltinNumberFormat(-1), "");
    // Every built-in renders a sample value without falling over.
    EXPECT_EQ(wb::FormatNumber(1234.5, wb::BuiltinNumberFormat(4)), "1,234.50");
    EXPECT_EQ(wb::FormatNumber(-1234.5, wb::BuiltinNumberFormat(8)), "($1,234.50)");
    EXPECT_EQ(wb::FormatNumber(0.125, wb::BuiltinNumberFormat(10)), "12.50%");
    EXPECT_EQ(wb::FormatNumber(1.5, wb::BuiltinNumberFormat(46)), "36:00:00");
    EXPECT_EQ(wb::FormatNumber(45292.75, wb::BuiltinNumberFormat(22)), "1/1/2024 18:00");
}

TEST(NumberFormatTest, ExtremesStayReadable) {
    const std::string percents(200, '%');
    const std::string huge = wb::FormatNumber(1e300, "0" + percents);
    EXPECT_EQ(huge.substr(0, 15), "179769313486232");
    EXPECT_EQ(huge.substr(huge.size() - percents.size()), percents);
    EXPECT_FALSE(wb::FormatNumber(1e300, "0.0" + percents + " ?/?").empty());
    EXPECT_EQ(wb::FormatNumber(1e12, "?/?"), "1E+12");
    ExpectAll({
        {1e-300, "0.00", "0.00"},
        {1e15, "#,##0", "1,000,000,000,000,000"},
        {123456789012345678.0, "0", "123456789012346000"},
        {5e-324, "General", "4.94066E-324"},
    });
}

TEST(NumberFormatTest, MalformedFormatsNeverThrow) {
    for (const char* format : {"\"unterminated", "[", "[h", "0.0.0", "E+", "#/", "/", ";;;;;;",
                               "\\", "_", "*", "0E+", "?/", "[<]0", "[$", "yyyy\"", "0,,,,,,,,"}) {
        EXPECT_NO_THROW(wb::FormatNumber(12.5, format)) << format;
        EXPECT_NO_THROW(wb::FormatNumber(-12.5, format)) << format;
        EXPECT_NO_THROW(wb::FormatText("t", format)) << format;
    }
}

}  // namespace
