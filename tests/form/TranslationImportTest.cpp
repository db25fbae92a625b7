#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "support/FormFixture.h"
#include "support/TempDir.h"

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(ORVANTA_FIXTURES_DIR) / "translation";

// A fixture workbook imported as "traduction.xls", then a language chosen.
class TranslationImport : public FormFixture {
protected:
    void Import(const std::string& fixture) {
        std::filesystem::copy_file(kFixtures / fixture, "traduction.xls");
        form->AdvGridExcelImport1.Import("traduction.xls");
    }
    TempCurrentDir dir;
};

TEST_F(TranslationImport, ActiveSheetIsTheTable) {
    Import("active-second.xls");
    form->RG_langue.SetItemIndex(1);
    EXPECT_EQ(form->Button5.Caption(), "Réduire");
}

TEST_F(TranslationImport, KeysAreTrimmedByTheImportAndMatchedExactly) {
    Import("keys-trimmed.xls");
    form->RG_langue.SetItemIndex(0);
    EXPECT_EQ(form->Label5.Caption(), "Paths OK");
    EXPECT_EQ(form->Button4.Caption(), "Save");
    EXPECT_EQ(form->Button3.Caption(), "Validez");  // "button3.caption" matches nothing
    EXPECT_EQ(form->Button5.Caption(), "Reduce");   // a blank inside the key
    EXPECT_EQ(form->Label1.Caption(), "second");    // the lower of two rows wins
    form->RG_langue.SetItemIndex(1);
    EXPECT_EQ(form->Label2.Caption(), "");  // empty French cell empties the target
}

TEST_F(TranslationImport, TableSizeFollowsTheSheet) {
    struct Case {
        const char* fixture;
        int rows, cols;
        const char* english;
        const char* french;
    };
    const Case cases[] = {
        {"columns-ab.xls", 2, 2, "Shrink", ""},
        {"column-a.xls", 3, 5, "", ""},
        {"two-rows.xls", 2, 4, "Shrink", "Réduire"},
        {"one-row.xls", 10, 2, "Reduce", "Reduce"},  // empty texts are blank cells
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        SetUp();
        std::filesystem::remove("traduction.xls");
        Import(c.fixture);
        EXPECT_EQ(form->AdvStringGrid1.RowCount(), c.rows);
        EXPECT_EQ(form->AdvStringGrid1.ColCount(), c.cols);
        form->RG_langue.SetItemIndex(0);
        EXPECT_EQ(form->Button5.Caption(), c.english);
        form->RG_langue.SetItemIndex(1);
        EXPECT_EQ(form->Button5.Caption(), c.french);
        TearDown();
    }
}

TEST_F(TranslationImport, FormulaGivesItsTextAndALinkedKeyMatchesNothing) {
    Import("formula.xls");
    form->RG_langue.SetItemIndex(0);
    EXPECT_EQ(form->Button5.Caption(), "=\"Re\"&\"duce\"");
    form->RG_langue.SetItemIndex(1);
    EXPECT_EQ(form->Button5.Caption(), "=SUM(1,2)");

    SetUp();
    std::filesystem::remove("traduction.xls");
    Import("xlsx-named-xls.xls");  // an xlsx under the usual name is read as usual
    form->RG_langue.SetItemIndex(2);
    EXPECT_EQ(form->Button5.Caption(), "Verkleinen");
    EXPECT_EQ(form->AdvStringGrid1.Cells(0, 2),
              "<a href = \"https://example.org/\">Button4.Caption</a>");
    EXPECT_EQ(form->Button4.Caption(), "Save config");
}

// Keys in column A only: the table keeps 5 columns, so a link over B2 wraps that empty cell;
// a link without a target is wrapped with an empty one, and its key cell then matches nothing.
TEST_F(TranslationImport, LinksBeyondTheUsedColumnsAndWithoutATargetAreWrapped) {
    Import("../ooxml/hyperlinks-no-target.xlsx");
    EXPECT_EQ(form->AdvStringGrid1.ColCount(), 5);
    EXPECT_EQ(form->AdvStringGrid1.Cells(0, 2), "<a href = \"\">Button4.Caption</a>");
    form->RG_langue.SetItemIndex(0);
    EXPECT_EQ(form->Button5.Caption(), "<a href = \"\"></a>");
    EXPECT_EQ(form->Button4.Caption(), "Save config");
}

TEST_F(TranslationImport, FailuresLeaveTheTableAsDesigned) {
    struct Case {
        const char* fixture;  // nullptr: no file
        std::string message;
    };
    const Case cases[] = {
        {"comma-separated.xls", rtl::EWorkbookError::NotSupported().Message()},
        {"zero-bytes.xls", "The file has zero bytes."},
        // 1,000 links over one range: gigabytes once wrapped, refused before any is built.
        {"../ooxml/links-overlapping.xlsx", "The sheet's cells hold more text than a sheet can."},
        {nullptr, "Impossible d'ouvrir le fichier \"" + (dir.Path() / "traduction.xls").string() +
                      "\". No such file or directory"},
    };
    for (const Case& c : cases) {
        SetUp();
        std::filesystem::remove("traduction.xls");
        form->AdvStringGrid1.SetCells(1, 1, "design");
        try {
            if (c.fixture)
                Import(c.fixture);
            else
                form->AdvGridExcelImport1.Import("traduction.xls");
            ADD_FAILURE() << "imported " << (c.fixture ? c.fixture : "nothing");
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(form->AdvStringGrid1.Cells(1, 1), "design");
        EXPECT_EQ(form->AdvStringGrid1.RowCount(), 10);
        EXPECT_EQ(form->AdvStringGrid1.ColCount(), 5);
        TearDown();
    }
}

// The shipped workbook gives back exactly its text table.
TEST(ShippedTranslation, ReaderGivesBackTheTextTable) {
    const std::filesystem::path data = std::filesystem::path(ORVANTA_FIXTURES_DIR) / "../../data";
    std::ifstream tsv(data / "traduction.tsv");
    ASSERT_TRUE(tsv) << "data/traduction.tsv";
    TAdvStringGrid grid("AdvStringGrid1");
    grid.SetColCount(5);
    grid.SetRowCount(10);
    TAdvGridExcelImport import("AdvGridExcelImport1");
    import.Grid = &grid;
    import.Import((data / "traduction.xls").string());

    std::string line;
    int row = 0;
    while (std::getline(tsv, line)) {
        std::istringstream cells(line);
        std::string text;
        for (int col = 0; std::getline(cells, text, '\t'); ++col)
            EXPECT_EQ(grid.Cells(col, row), text) << "row " << row << " col " << col;
        ++row;
    }
    EXPECT_EQ(row, 28);
    EXPECT_EQ(grid.RowCount(), 28);
    EXPECT_EQ(grid.ColCount(), 4);
}

}  // namespace

namespace {

// All 27 keys, in reverse order, each surrounded by blanks, tabs or line breaks: the import
// trims them, so every key reaches its own target.
TEST_F(TranslationImport, EveryKeyReachesItsTarget) {
    Import("all-keys-padded.xls");
    form->RG_langue.SetItemIndex(2);
    TForm1& f = *form;
    const std::vector<std::string> shown = {
        f.Label6.Caption(),
        f.Label2.Caption(),
        f.Client_IP.LabelCaption(),
        f.Prefix_edit.LabelCaption(),
        f.extention_edit.LabelCaption(),
        f.Wait_at_first_start.LabelCaption(),
        f.Bag_Start.LabelCaption(),
        f.BagLenght.LabelCaption(),
        f.Cycle.LabelCaption(),
        f.Timeout.LabelCaption(),
        f.ByDay.LabelCaption(),
        f.Sort_Letter.LabelCaption(),
        f.ImageDest.LabelCaption(),
        f.AdvEdit5.LabelCaption(),
        f.Dest_Ostrevan.LabelCaption(),
        f.QCDest.LabelCaption(),
        f.QCReportDest.LabelCaption(),
        f.Label1.Caption(),
        f.ResizeFactor_Edit.LabelCaption(),
        f.InfoToLISPrefix_Edit.LabelCaption(),
        f.ResizedImageDest_Edit.LabelCaption(),
        f.InfoToLis_Edit.LabelCaption(),
        f.Label5.Caption(),
        f.Button5.Caption(),
        f.Button4.Caption(),
        f.Button3.Caption(),
        f.Com_Grid.Cells(1, 0),
    };
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], "nl\r\n" + std::to_string(i));
    form->RG_langue.SetItemIndex(0);
    EXPECT_EQ(f.Label6.Caption(), "en 0");
    EXPECT_EQ(f.Com_Grid.Cells(1, 0), "en 26");
    form->RG_langue.SetItemIndex(1);
    EXPECT_EQ(f.BagLenght.LabelCaption(), "fr 7");
}

}  // namespace
