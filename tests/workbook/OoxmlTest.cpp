// The OOXML reader on small packages, each showing one trait of the format.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "workbook/ReadOutcome.h"
#include "workbook/ooxml/Formula.h"
#include "workbook/ooxml/Worksheet.h"
#include "workbook/ooxml/Xml.h"

namespace {

const std::string kDir = std::string(ORVANTA_FIXTURES_DIR) + "/ooxml/";

using Cells = std::map<std::pair<uint32_t, uint32_t>, std::string>;

wb::Workbook Open(const std::string& name) {
    const wbtest::Outcome got = wbtest::ReadFile(kDir + name);
    EXPECT_EQ(got.kind, "ok") << name << ": " << got.message;
    return got.book;
}

Cells CellsOf(const wb::Sheet& sheet) {
    Cells cells;
    for (const wb::CellText& c : sheet.cells) cells[{c.row, c.col}] = c.text;
    return cells;
}

TEST(OoxmlTest, ActiveSheetIsTheOneStoredAsActive) {
    const wb::Workbook book = Open("active-second.xlsx");
    EXPECT_EQ(book.sheetNames, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(book.activeIndex, 1u);
    EXPECT_EQ(book.active.name, "second");
    EXPECT_EQ(CellsOf(book.active), (Cells{{{0, 0}, "key"}, {{1, 1}, "from the second sheet"}}));
    EXPECT_EQ(book.active.lastRow, 2u);
    EXPECT_EQ(book.active.lastCol, 2u);
}

TEST(OoxmlTest, ActiveChartSheetGivesItsNameAndNoCells) {
    const wb::Workbook book = Open("active-chart.xlsx");
    EXPECT_EQ(book.activeIndex, 1u);
    EXPECT_EQ(book.active.name, "chart");
    EXPECT_TRUE(book.active.cells.empty());
    EXPECT_EQ(book.active.lastRow, 0u);
    EXPECT_EQ(book.active.lastCol, 0u);
}

TEST(OoxmlTest, FormulaShowsItsTextAndHyperlinksTheirTargets) {
    const wb::Workbook book = Open("formula-hyperlink.xlsx");
    const Cells cells = CellsOf(book.active);
    EXPECT_EQ(cells.at({0, 1}), "=A1*3+SUM(A1:A1)");
    EXPECT_EQ(cells.at({0, 0}), "2");
    ASSERT_EQ(book.active.hyperlinks.size(), 2u);
    EXPECT_EQ(book.active.hyperlinks[0].target, "https://example.com/page?q=1");
    EXPECT_EQ(book.active.hyperlinks[0].firstRow, 1u);
    EXPECT_EQ(book.active.hyperlinks[1].target, "#links!A1");  // as the writer stored it
}

TEST(OoxmlTest, SharedFormulasMoveWithTheirCellArrayFormulasStayAtTheAnchor) {
    const Cells cells = CellsOf(Open("shared-formula.xlsx").active);
    // Anchor C3; C2 is one row up (listed before the anchor), D4 one row down and one right.
    EXPECT_EQ(cells.at({2, 2}), "=A1+$B$1*Other!A1&\"A1\"+SUM(A:A)+A$1");
    EXPECT_EQ(cells.at({1, 2}), "=#REF!+$B$1*Other!#REF!&\"A1\"+SUM(A:A)+A$1");
    EXPECT_EQ(cells.at({3, 3}), "=B2+$B$1*Other!B2&\"A1\"+SUM(B:B)+B$1");
    EXPECT_EQ(cells.at({0, 4}), "=A1-1");
    EXPECT_EQ(cells.at({1, 4}), "=A2-1");  // no cached value, still a formula
    EXPECT_EQ(cells.at({0, 5}), "=SUM(A1:B1*2)");
    EXPECT_EQ(cells.at({1, 5}), "6");  // inside the array's range: its value
    EXPECT_EQ(cells.at({0, 6}), "7");  // a group without an anchor keeps the value
}

TEST(OoxmlTest, ValueKindsThroughTheirFormats) {
    const wb::Sheet sheet = Open("values.xlsx").active;
    const Cells cells = CellsOf(sheet);
    const Cells expected = {
        {{0, 0}, "plain"},
        {{0, 1}, "rich "},
        {{0, 2}, "line\r\nbreak _x0041_ \xF0\x9F\x98\x80"},
        {{0, 3}, "Key: plain"},
        {{0, 4}, " "},
        {{1, 1}, "inline"},
        {{1, 2}, "TRUE"},
        {{1, 3}, "#N/A"},
        {{1, 4}, "strA"},
        {{3, 0}, "01/01/2024"},
        {{3, 1}, "12.50%"},
        {{3, 2}, "31/01/2024"},
        {{3, 3}, "1/31/2024 12:00"},
        {{3, 4}, "1/1/2024"},
        {{3, 5}, "1234.5"},
    };
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(sheet.lastRow, 4u);
    EXPECT_EQ(sheet.lastCol, 6u);
}

TEST(OoxmlTest, EncryptedPackagesOpenWithTheDefaultPassword) {
    const Cells plain = CellsOf(Open("values.xlsx").active);
    // Agile packages keyed with each hash the format allows and nettle provides.
    for (const char* name :
         {"encrypted-standard.xlsx", "encrypted-agile.xlsx", "encrypted-agile-sha1.xlsx",
          "encrypted-agile-md5.xlsx", "encrypted-agile-sha256.xlsx", "encrypted-agile-sha384.xlsx",
          "encrypted-agile-ripemd160.xlsx"}) {
        EXPECT_EQ(CellsOf(Open(name).active), plain) << name;
    }
}

TEST(OoxmlTest, Date1904System) {
    EXPECT_EQ(CellsOf(Open("date1904.xlsx").active).at({0, 0}), "1/1/1904");
}

TEST(OoxmlTest, HyperlinkTargetsFromRelationshipsAndLocations) {
    const wb::Sheet sheet = Open("hyperlinks.xlsx").active;
    ASSERT_EQ(sheet.hyperlinks.size(), 5u);
    EXPECT_EQ(sheet.hyperlinks[0].target, "https://example.com/a%20b");
    EXPECT_EQ(sheet.hyperlinks[1].target, "file:///C:/docs/x.xlsx#part");
    EXPECT_EQ(sheet.hyperlinks[2].target, "'Other sheet'!B2");
    const wb::Hyperlink& range = sheet.hyperlinks[3];
    EXPECT_EQ(std::vector<uint32_t>({range.firstRow, range.firstCol, range.lastRow, range.lastCol}),
              std::vector<uint32_t>({0, 2, 1, 3}));
    EXPECT_EQ(sheet.hyperlinks[4].target,
              "mailto:someone@example.com");  // mode not marked external
}

// A link that names no target, or a relationship that the part lacks, still covers its cells.
TEST(OoxmlTest, HyperlinksWithoutATargetAreKept) {
    const wb::Sheet sheet = Open("hyperlinks-no-target.xlsx").active;
    ASSERT_EQ(sheet.hyperlinks.size(), 2u);
    for (const wb::Hyperlink& link : sheet.hyperlinks) EXPECT_EQ(link.target, "");
    const wb::Hyperlink& b2 = sheet.hyperlinks[0];
    EXPECT_EQ(std::vector<uint32_t>({b2.firstRow, b2.firstCol, b2.lastRow, b2.lastCol}),
              std::vector<uint32_t>({1, 1, 1, 1}));
    EXPECT_EQ(sheet.hyperlinks[1].firstRow, 2u);
}

TEST(OoxmlTest, PrefixesNamespacesAndPartNameCase) {
    EXPECT_EQ(CellsOf(Open("prefixed.xlsx").active), (Cells{{{0, 0}, "prefixed"}}));
    EXPECT_EQ(CellsOf(Open("strict.xlsx").active), (Cells{{{0, 0}, "strict text"}}));
    EXPECT_EQ(CellsOf(Open("part-case.xlsx").active), (Cells{{{0, 0}, "any case"}}));
}

TEST(OoxmlTest, ShiftFormulaMovesRelativeReferencesOnly) {
    struct Case {
        const char* formula;
        int rows, cols;
        const char* shifted;
    };
    const Case cases[] = {
        {"A1+B2", 1, 1, "B2+C3"},
        {"$A1+A$1+$A$1", 2, 2, "$A3+C$1+$A$1"},
        {"SUM(A1:B3)", 1, 0, "SUM(A2:B4)"},
        {"\"A1\"&A1", 1, 0, "\"A1\"&A2"},
        {"'Sheet A1'!A1+Sheet1!B1", 0, 1, "'Sheet A1'!B1+Sheet1!C1"},
        {"LOG10(A1)", 1, 0, "LOG10(A2)"},
        {"A:A+1:1", 1, 1, "B:B+2:2"},
        {"A1-1.5E+3", 0, 0, "A1-1.5E+3"},
        {"A1", -1, 0, "#REF!"},
        {"XFD1", 0, 1, "#REF!"},
        {"Table1[Col A1]+TRUE", 1, 1, "Table1[Col A1]+TRUE"},
        {"IF(A1=\"x\"\"A1\",#N/A,A1)", 1, 0, "IF(A2=\"x\"\"A1\",#N/A,A2)"},
        {"rate*A1", 0, 2, "rate*C1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wb::ooxml::ShiftFormula(c.formula, c.rows, c.cols), c.shifted) << c.formula;
    }
    EXPECT_EQ(wb::ooxml::DisplayFormula("_xlfn.CONCAT(\"_xlfn.\",A1)"), "=CONCAT(\"_xlfn.\",A1)");
}

TEST(OoxmlTest, EscapesDecodeToUtf8) {
    using wb::ooxml::DecodeEscapes;
    EXPECT_EQ(DecodeEscapes("a_x000D_b"), "a\rb");
    EXPECT_EQ(DecodeEscapes("_x005F_x0041_"), "_x0041_");
    EXPECT_EQ(DecodeEscapes("_xD83D__xDE00_"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(DecodeEscapes("_xD83D_"), "\xEF\xBF\xBD");
    EXPECT_EQ(DecodeEscapes("_x00e9_"), "\xC3\xA9");
    EXPECT_EQ(DecodeEscapes("_x12_ _xZZZZ_ _x0041"), "_x12_ _xZZZZ_ _x0041");
}

TEST(OoxmlTest, IsoDatesToSerials) {
    using wb::ooxml::IsoDateSerial;
    EXPECT_EQ(IsoDateSerial("1900-01-01", false), 1.0);
    EXPECT_EQ(IsoDateSerial("1900-03-01T00:00:00Z", false), 61.0);
    EXPECT_EQ(IsoDateSerial("2024-01-01T18:00:00", false), 45292.75);
    EXPECT_EQ(IsoDateSerial("1904-01-02", true), 1.0);
    EXPECT_EQ(IsoDateSerial("12:00:00", false), 0.5);
    EXPECT_FALSE(IsoDateSerial("yesterday", false).has_value());
    EXPECT_FALSE(IsoDateSerial("2024-13-01", false).has_value());
}

}  // namespace
