#include <gtest/gtest.h>

#include "support/FormFixture.h"

namespace {

class Translation : public FormFixture {
protected:
    // Fills the translation table as the import would: header row, then key rows.
    void Table(const std::vector<std::vector<std::string>>& rows, int cols = 4) {
        auto& t = form->AdvStringGrid1;
        t.SetRowCount(static_cast<int>(rows.size()) > 1 ? static_cast<int>(rows.size()) : 10);
        if (cols > 1) t.SetColCount(cols);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                t.SetCells(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    }
};

TEST_F(Translation, LanguageSetsEveryTargetFromItsColumn) {
    Table({{"key", "en", "fr", "nl"},
           {"Label6.Caption", "Status", "Statut", "Status NL"},
           {"BagLength.LabelCaption", "Bag length", "Longueur", "Lengte"},
           {"Button3.Caption", "Validate", "Validez", "Valideer"},
           {"com_grid", "edit the paths", "éditez", "bewerk"},
           {"InfoToLISPrefix_Edit.LabelCaption", "LIS prefix", "Préfixe LIS", "LIS-prefix"}});
    form->Label6.SetCaption("File config.ini NOT exists yet");
    form->RG_langue.SetItemIndex(2);
    EXPECT_EQ(form->Label6.Caption(), "Status NL");
    EXPECT_EQ(form->BagLenght.LabelCaption(), "Lengte");
    EXPECT_EQ(form->Button3.Caption(), "Valideer");
    EXPECT_EQ(form->Com_Grid.Cells(1, 0), "bewerk");
    EXPECT_EQ(form->InfoToLISPrefix_Edit.LabelCaption(), "LIS-prefix");
    // Keys the table lacks keep their text.
    EXPECT_EQ(form->Label5.Caption(), "Chemins corrects, validez...");
    EXPECT_EQ(form->Memo2.Lines.Lines(), std::vector<std::string>{"[Main]"});
    EXPECT_EQ(form->Memo2.Font.Size, 8);
    EXPECT_TRUE(form->AdvComboBox1.Visible());
    EXPECT_EQ(form->AdvComboBox1.LabelCaption(), "How many Davavi instruments?");

    form->RG_langue.SetItemIndex(1);
    EXPECT_EQ(form->BagLenght.LabelCaption(), "Longueur");
}

TEST_F(Translation, KeysMatchExactlyAndTheLastRowWins) {
    Table({{"key", "en", "fr", "nl"},
           {"label6.caption", "lower case", "", ""},
           {"Label5.Caption ", "trailing blank (the import trims, a table cell may not)", "", ""},
           {"Button5.Caption", "first", "", ""},
           {"Button5.Caption", "second", "", ""},
           {"Button4.Caption", "", "Sauver", ""}});
    form->RG_langue.SetItemIndex(0);
    EXPECT_EQ(form->Label6.Caption(), "");
    EXPECT_EQ(form->Label5.Caption(), "Chemins corrects, validez...");
    EXPECT_EQ(form->Button5.Caption(), "second");
    EXPECT_EQ(form->Button4.Caption(), "");  // empty language cell empties the target
}

TEST_F(Translation, ColumnsBeyondTheTableEmptyTheTargets) {
    // Columns A and B only: English applies, French and Dutch empty every keyed target.
    Table({{"key", "en"}, {"Button5.Caption", "Reduce it"}}, 2);
    form->RG_langue.SetItemIndex(0);
    EXPECT_EQ(form->Button5.Caption(), "Reduce it");
    form->RG_langue.SetItemIndex(1);
    EXPECT_EQ(form->Button5.Caption(), "");
}

TEST_F(Translation, RowCountIsReadOnceAndRowZeroIsNeverRead) {
    Table({{"Button5.Caption", "header row", "", ""}});
    form->AdvStringGrid1.SetRowCount(1);
    form->RG_langue.SetItemIndex(0);
    EXPECT_EQ(form->Button5.Caption(), "Reduce");
}

TEST_F(Translation, EmptyTableChangesNoCaptionButStillResetsAndShowsTheCountBox) {
    form->Memo2.Lines.Append("old");
    form->Button4.SetVisible(true);
    form->RG_langue.SetItemIndex(2);
    EXPECT_EQ(form->Button3.Caption(), "Validez");
    EXPECT_EQ(form->Memo2.Lines.Lines(), std::vector<std::string>{"[Main]"});
    EXPECT_TRUE(form->AdvComboBox1.Visible());
    EXPECT_TRUE(form->Button4.Visible());
}

TEST_F(Translation, SwitchingLanguagesLeavesValuesAlone) {
    Table({{"key", "en", "fr", "nl"},
           {"Prefix_edit.LabelCaption", "Prefix", "Préfixe", "Voorvoegsel"}});
    ChooseCount(2);
    form->Prefix_edit.SetText("XY");
    form->RG_langue.SetItemIndex(0);
    form->RG_langue.SetItemIndex(1);
    EXPECT_EQ(form->Prefix_edit.Text(), "XY");
    EXPECT_EQ(form->Prefix_edit.LabelCaption(), "Préfixe");
    EXPECT_EQ(form->AdvComboBox1.Text(), "2");
    EXPECT_EQ(n_instr, 2);
}

}  // namespace
