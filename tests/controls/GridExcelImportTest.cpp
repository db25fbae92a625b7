#include <gtest/gtest.h>

#include "controls/GridExcelImport.h"
#include "rtl/Exceptions.h"

namespace {

TEST(ImportCellText, BreaksBecomeCrLfThenControlsAndBlanksAreTrimmed) {
    struct Case {
        const char* stored;
        const char* delivered;
    };
    const Case cases[] = {
        {"Label6.Caption", "Label6.Caption"},
        {"  Label6.Caption \t\r\n", "Label6.Caption"},
        {"\x01\x1f key \x7f", "key \x7f"},  // DEL is above U+0020: kept
        {"two\nlines", "two\r\nlines"},
        {"two\rlines", "two\r\nlines"},
        {"two\r\nlines", "two\r\nlines"},
        {"a\n\nb", "a\r\n\r\nb"},
        {"in side", "in side"},
        {"\n\n", ""},
        {"é ", "é"},
    };
    for (const Case& c : cases) EXPECT_EQ(ImportCellText(c.stored), c.delivered) << c.stored;
}

class FillTest : public testing::Test {
protected:
    void SetUp() override {
        grid.SetColCount(5);
        grid.SetRowCount(10);
        import.Grid = &grid;
    }
    TAdvStringGrid grid{"AdvStringGrid1"};
    TAdvGridExcelImport import{"AdvGridExcelImport1"};
};

TEST_F(FillTest, SizesFromTheLastUsedRowAndColumn) {
    struct Case {
        uint32_t lastRow, lastCol;
        int rows, cols;
    };
    const Case cases[] = {
        {0, 0, 10, 5}, {1, 1, 10, 5}, {2, 1, 2, 5}, {1, 2, 10, 2}, {28, 4, 28, 4}, {3, 7, 3, 7},
    };
    for (const Case& c : cases) {
        SetUp();
        wb::Sheet sheet;
        sheet.lastRow = c.lastRow;
        sheet.lastCol = c.lastCol;
        import.Fill(sheet);
        EXPECT_EQ(grid.RowCount(), c.rows) << c.lastRow << "x" << c.lastCol;
        EXPECT_EQ(grid.ColCount(), c.cols) << c.lastRow << "x" << c.lastCol;
    }
}

TEST_F(FillTest, EmptiesEarlierTextPlacesCellsAndWrapsLinks) {
    grid.SetCells(4, 9, "old");
    wb::Sheet sheet;
    sheet.lastRow = 3;
    sheet.lastCol = 2;
    sheet.cells = {{0, 0, "Key"}, {1, 0, " Label6.Caption\n"}, {1, 1, "Status"}, {2, 0, "link"}};
    sheet.hyperlinks = {{2, 0, 2, 1, "https://example.org/"}};
    import.Fill(sheet);
    EXPECT_EQ(grid.Cells(4, 9), "");
    EXPECT_EQ(grid.Cells(0, 0), "Key");
    EXPECT_EQ(grid.Cells(0, 1), "Label6.Caption");
    EXPECT_EQ(grid.Cells(1, 1), "Status");
    EXPECT_EQ(grid.Cells(0, 2), "<a href = \"https://example.org/\">link</a>");
    EXPECT_EQ(grid.Cells(1, 2), "<a href = \"https://example.org/\"></a>");
}

TEST_F(FillTest, LinkOverAHugeRangeWrapsOnlyCellsWithText) {
    wb::Sheet sheet;
    sheet.lastRow = 1048576;
    sheet.lastCol = 16384;
    sheet.cells = {{5, 5, "x"}};
    sheet.hyperlinks = {{0, 0, 1048575, 16383, "t"}};
    import.Fill(sheet);
    EXPECT_EQ(grid.Cells(5, 5), "<a href = \"t\">x</a>");
    EXPECT_LE(grid.StoredCells(), 1u);
}

TEST(Import, MissingFileRaisesTheOpenErrorWithTheFullPath) {
    TAdvStringGrid grid("AdvStringGrid1");
    TAdvGridExcelImport import("AdvGridExcelImport1");
    import.Grid = &grid;
    try {
        import.Import("/nonexistent-dir/traduction.xls");
        FAIL();
    } catch (const rtl::EFOpenError& e) {
        EXPECT_EQ(
            e.Message(),
            "Impossible d'ouvrir le fichier \"/nonexistent-dir/traduction.xls\". No such file "
            "or directory");
    }
}

}  // namespace
