#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "controls/GridExcelImport.h"
#include "rtl/Exceptions.h"

namespace {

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

TEST_F(FillTest, BreaksBecomeCrLfThenControlsAndBlanksAreTrimmed) {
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
    wb::Sheet sheet;
    sheet.lastCol = 1;
    for (const Case& c : cases) sheet.cells.push_back({sheet.lastRow++, 0, c.stored});
    import.Fill(sheet);
    for (int row = 0; const Case& c : cases)
        EXPECT_EQ(grid.Cells(0, row++), c.delivered) << c.stored;
}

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

std::string Link(const std::string& target, const std::string& text) {
    return "<a href = \"" + target + "\">" + text + "</a>";
}

// Links wrap every cell that the table keeps (its row and column counts after the import, not
// the sheet's used range), in the sheet's order: the last link is the outermost element.
TEST_F(FillTest, LinksWrapEveryCellTheTableKeeps) {
    using Cells = std::map<std::pair<int, int>, std::string>;  // (col, row) -> text
    struct Case {
        const char* what;
        uint32_t lastRow, lastCol;
        std::vector<wb::CellText> cells;
        std::vector<wb::Hyperlink> links;
        Cells expected;  // every cell that holds a text
    };
    const Case cases[] = {
        {"column A only: the table keeps 5 columns, so B to E are wrapped, F is not",
         3,
         1,
         {{1, 0, "Button5.Caption"}},
         {{1, 1, 1, 5, "t"}},
         {{{0, 1}, "Button5.Caption"},
          {{1, 1}, Link("t", "")},
          {{2, 1}, Link("t", "")},
          {{3, 1}, Link("t", "")},
          {{4, 1}, Link("t", "")}}},
        {"one used row: the table keeps 10 rows, row 9 is the last wrapped",
         1,
         2,
         {{0, 1, "x"}},
         {{7, 0, 12, 0, "t"}},
         {{{1, 0}, "x"},
          {{0, 7}, Link("t", "")},
          {{0, 8}, Link("t", "")},
          {{0, 9}, Link("t", "")}}},
        {"rows beyond the sheet's last used row are not kept",
         3,
         2,
         {{2, 1, "x"}},
         {{2, 1, 40, 1, "t"}},
         {{{1, 2}, Link("t", "x")}}},
        {"overlapping links nest, the later one outside; text is trimmed inside",
         2,
         2,
         {{0, 0, " a\n"}, {1, 1, "b\nc"}},
         {{0, 0, 1, 1, "1"}, {1, 1, 1, 1, "2"}, {0, 0, 0, 0, "3"}},
         {{{0, 0}, Link("3", Link("1", "a"))},
          {{1, 0}, Link("1", "")},
          {{0, 1}, Link("1", "")},
          {{1, 1}, Link("2", Link("1", "b\r\nc"))}}},
        {"a link with no target, a reversed range and one wholly outside",
         2,
         2,
         {{0, 0, "a"}, {1, 1, "b"}},
         {{0, 0, 0, 0, ""}, {1, 1, 0, 0, "r"}, {20, 20, 30, 30, "o"}},
         {{{0, 0}, Link("", "a")}, {{1, 1}, "b"}}},
        {"cells out of order and given twice: the later text stays",
         2,
         2,
         {{1, 1, "first"}, {0, 0, "a"}, {1, 1, "second"}},
         {},
         {{{0, 0}, "a"}, {{1, 1}, "second"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        grid.ClearCells();
        wb::Sheet sheet;
        sheet.lastRow = c.lastRow;
        sheet.lastCol = c.lastCol;
        sheet.cells = c.cells;
        sheet.hyperlinks = c.links;
        import.Fill(sheet);
        Cells got;
        for (int row = 0; row < grid.RowCount() + 5; ++row)
            for (int col = 0; col < grid.ColCount() + 5; ++col)
                if (const std::string text = grid.Cells(col, row); !text.empty())
                    got[{col, row}] = text;
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(grid.StoredCells(), c.expected.size());
    }
}

// The text that the table would hold, every link element included, is counted before any of
// it is built: past the bound the reader's own error is raised and the table stays as it was.
TEST_F(FillTest, TextOfLinksCountsAgainstTheBoundOfASheet) {
    struct Case {
        const char* what;
        uint32_t lastRow, lastCol;
        size_t links;
        wb::Hyperlink link;
        bool reads;
    };
    const Case cases[] = {
        {"1,000 links over 65,536 cells",
         16384,
         4,
         1000,
         {0, 0, 16383, 3, "https://e.org/"},
         false},
        {"one link over every cell of a sheet used to its last cell",
         1048576,
         16384,
         1,
         {0, 0, 1048575, 16383, "t"},
         false},
        {"one link over 5 million cells: little text, yet each becomes a stored cell",
         1048576,
         5,
         1,
         {0, 0, 1048575, 4, "t"},
         false},
        {"a link over a range that the table cuts short",
         28,
         4,
         1,
         {0, 0, 1048575, 16383, "t"},
         true},
        {"1,000 links over a table of 28 rows and 4 columns",
         28,
         4,
         1000,
         {0, 0, 27, 3, "t"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        grid.SetCells(1, 1, "design");
        wb::Sheet sheet;
        sheet.lastRow = c.lastRow;
        sheet.lastCol = c.lastCol;
        sheet.cells = {{c.lastRow - 1, c.lastCol - 1, "x"}};
        sheet.hyperlinks.assign(c.links, c.link);
        if (c.reads) {
            import.Fill(sheet);
            std::string inner = "x";
            for (size_t i = 0; i < c.links; ++i) inner = Link(c.link.target, inner);
            EXPECT_EQ(grid.Cells(static_cast<int>(c.lastCol) - 1, static_cast<int>(c.lastRow) - 1),
                      inner);
            EXPECT_EQ(grid.StoredCells(), size_t{c.lastRow} * c.lastCol);
            continue;
        }
        try {
            import.Fill(sheet);
            ADD_FAILURE() << "filled";
        } catch (const rtl::EWorkbookDamaged& e) {
            EXPECT_EQ(e.Message(), "The sheet's cells hold more text than a sheet can.");
        }
        EXPECT_EQ(grid.Cells(1, 1), "design");
        EXPECT_EQ(grid.RowCount(), 10);
        EXPECT_EQ(grid.ColCount(), 5);
    }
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
