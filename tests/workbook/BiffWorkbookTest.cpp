// The reader on workbooks written by xlwt (scripts/fixtures/make_biff_fixtures.py).
#include <gtest/gtest.h>

#include <cstdio>

#include "rtl/Exceptions.h"
#include "workbook/BiffTestStream.h"
#include "workbook/Cfb.h"
#include "workbook/biff/Biff.h"

namespace {

using bifftest::TextAt;

wb::Workbook Open(const std::string& name) {
    const bifftest::Bytes file =
        bifftest::ReadFile(std::string(ORVANTA_FIXTURES_DIR) + "/biff/" + name);
    wb::CompoundFile cf(file);
    const auto stream = cf.ReadStream("Workbook");
    EXPECT_TRUE(stream.has_value()) << name;
    return wb::biff::ReadBiffStream(stream.value_or(bifftest::Bytes{}));
}

TEST(BiffWorkbookTest, TheSheetSelectedAtSaveIsRead) {
    const wb::Workbook book = Open("active_second.xls");
    EXPECT_EQ(book.sheetNames, (std::vector<std::string>{"First", "Second sheet", "Third"}));
    EXPECT_EQ(book.activeIndex, 1u);
    EXPECT_EQ(book.active.name, "Second sheet");
    EXPECT_EQ(TextAt(book.active, 1, 0), "Label6.Caption");
    EXPECT_EQ(TextAt(book.active, 1, 1), "from Second sheet");
    EXPECT_EQ(book.active.lastRow, 2u);
    EXPECT_EQ(book.active.lastCol, 2u);
}

TEST(BiffWorkbookTest, FormulasReadBackAsTheirText) {
    // Column B holds, as text, the formula that column A holds.
    const wb::Workbook book = Open("formulas.xls");
    int checked = 0;
    for (uint32_t row = 3; row < book.active.lastRow; ++row) {
        EXPECT_EQ(TextAt(book.active, row, 0), TextAt(book.active, row, 1)) << "row " << row + 1;
        ++checked;
    }
    EXPECT_EQ(checked, 11);
    EXPECT_EQ(TextAt(book.active, 9, 0), "='Other Sheet'!B3*2");
}

TEST(BiffWorkbookTest, NumbersShowThroughTheirFormat) {
    const wb::Workbook book = Open("formats.xls");
    const std::vector<std::string> shown = {"1234.5", "1234.50",    "1,234.50",
                                            "26%",    "2021-03-14", "14/03/2021 15:09:26",
                                            "(2.0)",  "TRUE"};
    for (uint32_t row = 0; row < shown.size(); ++row) {
        EXPECT_EQ(TextAt(book.active, row, 0), shown[row]) << "row " << row + 1;
    }
    EXPECT_EQ(TextAt(Open("formats_1904.xls").active, 0, 0), "2021-03-14");
}

TEST(BiffWorkbookTest, SharedStringsSplitOverContinueRecords) {
    const wb::Workbook book = Open("long_sst.xls");
    ASSERT_EQ(book.active.cells.size(), 120u);
    for (uint32_t i = 0; i < 120; ++i) {
        char piece[32];
        std::string expected;
        if (i % 3 == 2) {
            std::snprintf(piece, sizeof piece,
                          "\xC3\x9Cn\xC3\xAF"
                          "c\xC3\xB8"
                          "d\xC3\xA9 \xE2\x82\xAC%03u ",
                          i);
            for (int k = 0; k < 9; ++k) expected += piece;
        } else {
            std::snprintf(piece, sizeof piece, "text %03u ", i);
            for (int k = 0; k < 12; ++k) expected += piece;
        }
        EXPECT_EQ(TextAt(book.active, i, 0), expected) << "row " << i + 1;
    }
}

}  // namespace

namespace {

// One 32,767-character string shown by 8,200 cells would deliver 268 MB of text from a
// 300 KB file: the reader refuses it instead of filling the memory.
TEST(BiffWorkbookTest, CellsRepeatingOneLongStringCannotMultiplyThemselves) {
    EXPECT_THROW(Open("repeated_string.xls"), rtl::EWorkbookDamaged);
}

}  // namespace
