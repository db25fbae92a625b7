#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "controls/AdvCtrls.h"
#include "controls/Forms.h"
#include "controls/Grids.h"
#include "controls/StdCtrls.h"

namespace {

TEST(RadioGroup, ItemIndexClampsAndRunsTheHandlerOnlyOnAChangeToAnItem) {
    TRadioGroup group("RG_langue");
    group.Items = {"English", "Français", "Nederlands"};
    std::vector<int> seen;
    group.OnClick = [&](TObject*) { seen.push_back(group.ItemIndex()); };

    struct Step {
        int write;
        int expectIndex;
        std::vector<int> expectSeen;
    };
    const Step steps[] = {
        {1, 1, {1}},                            // the handler reads the new index
        {1, 1, {1}},                            // unchanged: nothing
        {-1, -1, {1}},                          // clears, runs nothing
        {-5, -1, {1}},                          // clamped to -1, unchanged
        {0, 0, {1, 0}},     {7, 2, {1, 0, 2}},  // clamped to the last item
        {99, 2, {1, 0, 2}},                     // clamped, unchanged
    };
    for (const Step& s : steps) {
        group.SetItemIndex(s.write);
        EXPECT_EQ(group.ItemIndex(), s.expectIndex) << "after writing " << s.write;
        EXPECT_EQ(seen, s.expectSeen) << "after writing " << s.write;
    }
}

TEST(RadioGroup, UserChoiceOfTheSelectedItemRunsNothing) {
    TRadioGroup group("RadioGroup1");
    group.Items = {"Standalone", "Client-Server"};
    group.LoadItemIndex(0);
    int runs = 0;
    group.OnClick = [&](TObject*) { ++runs; };
    group.UserSelect(0);
    EXPECT_EQ(runs, 0);
    group.UserSelect(1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(group.ItemIndex(), 1);
}

TEST(Button, CodeClicksRunHiddenButtonsUserClicksNeedTheButtonOnView) {
    TPanel panel("Instr_panel");
    TButton button("Button3");
    button.SetParent(&panel);
    int runs = 0;
    button.OnClick = [&](TObject*) { ++runs; };

    button.SetVisible(false);
    button.Click();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(button.Visible());
    button.UserClick();
    EXPECT_EQ(runs, 1);

    // Its own flag on, but the panel around it hidden: still not on view.
    button.SetVisible(true);
    panel.SetVisible(false);
    EXPECT_FALSE(button.OnView());
    button.UserClick();
    EXPECT_EQ(runs, 1);

    panel.SetVisible(true);
    button.UserClick();
    EXPECT_EQ(runs, 2);
}

TEST(Visibility, ShowingAContainerLeavesHiddenChildrenHidden) {
    TPanel panel("Instr_panel");
    TLabel label("Label5");
    TAdvEdit edit("Prefix_edit");
    label.SetParent(&panel);
    edit.SetParent(&panel);
    panel.SetVisible(false);
    label.SetVisible(false);
    EXPECT_FALSE(edit.OnView());
    panel.SetVisible(true);
    EXPECT_TRUE(edit.OnView());
    EXPECT_FALSE(label.OnView());
}

TEST(ComboBox, ChangeHandlerRunsForUserActionsOnlyAfterTheTextChanged) {
    TAdvComboBox box("AdvComboBox1");
    box.Items = {"0", "1", "2", "3"};
    box.LoadItemIndex(0);
    std::vector<std::string> seen;
    box.OnChange = [&](TObject*) { seen.push_back(box.Text()); };

    box.SetText("2");
    EXPECT_TRUE(seen.empty());
    box.UserSelectItem(3);
    EXPECT_EQ(seen, std::vector<std::string>{"3"});
    box.UserSetText("12");
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "12"}));

    // A hidden box takes no user action.
    box.SetVisible(false);
    box.UserSetText("5");
    EXPECT_EQ(box.Text(), "12");
    EXPECT_EQ(seen.size(), 2u);
}

TEST(ComboBox, LabelExistsFromItsFirstCaption) {
    TAdvComboBox box("AdvComboBox1");
    EXPECT_FALSE(box.HasLabel());
    box.SetLabelCaption("How many Davavi instruments?");
    EXPECT_TRUE(box.HasLabel());
}

TEST(Edit, KeepsTextAndColourExactly) {
    TAdvEdit edit("Dest_Ostrevan");
    edit.LoadColor(clWindow);
    const std::string odd = "  C:\\a=b  \t é ";
    edit.SetText(odd);
    EXPECT_EQ(edit.Text(), odd);
    EXPECT_EQ(edit.Color(), clWindow);
    EXPECT_NE(edit.Color(), clLime);
    edit.SetColor(clYellow);
    EXPECT_EQ(edit.Color(), 0xFFFFu);
}

TEST(Memo, LinesFollowTheTextsBreaks) {
    TMemo memo("Memo2");
    memo.Lines.Append("Memo1");
    memo.Clear();
    EXPECT_EQ(memo.Lines.Count(), 0);
    memo.Lines.Append("[Main]");
    EXPECT_EQ(memo.Lines.Count(), 1);
    EXPECT_EQ(memo.Lines.Strings(1), "");
    EXPECT_EQ(memo.Lines.Strings(-1), "");
    EXPECT_EQ(memo.Lines.Text(), "[Main]\r\n");

    const std::string wide(300, 'x');
    memo.Lines.Append(wide);
    EXPECT_EQ(memo.Lines.Count(), 2);
    EXPECT_EQ(memo.Lines.Strings(1), wide);
}

TEST(Memo, UserTextSplitsIntoLinesAtEveryBreak) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        TMemo memo("Memo2");
        memo.UserSetText(c.text);
        EXPECT_EQ(memo.Lines.Lines(), c.lines) << '"' << c.text << '"';
    }
}

TEST(Grid, CellStoreKeepsTextAndColourBeyondTheRowCount) {
    TAdvStringGrid grid("Com_Grid");
    grid.SetColCount(3);
    grid.SetRowCount(11);
    EXPECT_EQ(grid.Colors(2, 1), clNone);
    EXPECT_EQ(grid.Cells(1, 9), "");

    grid.SetRowCount(7);
    grid.SetCells(1, 6, "images Davavi 3 path");
    grid.ColorRect(2, 6, 2, 6, clLime);
    grid.SetRowCount(3);
    EXPECT_EQ(grid.Cells(1, 6), "images Davavi 3 path");
    EXPECT_EQ(grid.Colors(2, 6), clLime);
    grid.SetCells(1, 5, "typed off view");
    grid.SetRowCount(7);
    EXPECT_EQ(grid.Cells(1, 5), "typed off view");
    EXPECT_EQ(grid.Colors(2, 5), clNone);
}

TEST(Grid, ClearingCellsKeepsTheSize) {
    TAdvStringGrid grid("AdvStringGrid1");
    grid.SetColCount(5);
    grid.SetRowCount(10);
    grid.SetCells(3, 8, "x");
    grid.ClearCells();
    EXPECT_EQ(grid.Cells(3, 8), "");
    EXPECT_EQ(grid.RowCount(), 10);
    EXPECT_EQ(grid.ColCount(), 5);
}

TEST(Grid, CellsPlacedInOrderKeepColoursAndTheCellsAroundThem) {
    TAdvStringGrid grid("AdvStringGrid1");
    grid.ColorRect(2, 1, 2, 2, clLime);
    grid.SetCells(4, 0, "kept");
    grid.SetCells(0, 7, "last");
    std::vector<TAdvStringGrid::TCell> cells;
    cells.emplace_back(0, 0, "a");
    cells.emplace_back(4, 0, "c");
    cells.emplace_back(2, 1, "b");
    cells.emplace_back(1, 3, "d");
    grid.SetCellsInOrder(std::move(cells));
    EXPECT_EQ(grid.Cells(0, 0), "a");
    EXPECT_EQ(grid.Cells(2, 1), "b");
    EXPECT_EQ(grid.Colors(2, 1), clLime);
    EXPECT_EQ(grid.Colors(2, 2), clLime);
    EXPECT_EQ(grid.Cells(4, 0), "c");
    EXPECT_EQ(grid.Cells(1, 3), "d");
    EXPECT_EQ(grid.Colors(1, 3), clNone);
    EXPECT_EQ(grid.Cells(0, 7), "last");
    EXPECT_EQ(grid.StoredCells(), 6u);
    grid.SetCells(3, 3, "between");  // a later single write finds its place among them
    EXPECT_EQ(grid.Cells(3, 3), "between");
    EXPECT_EQ(grid.Cells(1, 3), "d");
    EXPECT_EQ(grid.Cells(0, 7), "last");
}

TEST(Grid, UserEditsOnlyNonFixedCells) {
    TAdvStringGrid grid("Com_Grid");
    grid.Editing = true;
    grid.UserSetCell(0, 1, "label");
    grid.UserSetCell(1, 0, "header");
    grid.UserSetCell(1, 1, "/data/tra");
    EXPECT_EQ(grid.Cells(0, 1), "");
    EXPECT_EQ(grid.Cells(1, 0), "");
    EXPECT_EQ(grid.Cells(1, 1), "/data/tra");
}

TEST(Application, ErrorBoxAppendsAFullStopAfterCharactersAboveIt) {
    struct Case {
        const char* message;
        const char* shown;
    };
    const Case cases[] = {
        {"''two'' n'est pas une valeur entière valide",
         "''two'' n'est pas une valeur entière valide."},
        {"ends with a digit 5", "ends with a digit 5."},
        {"colon:", "colon:."},
        {"already.", "already."},
        {"bang!", "bang!"},
        {"blank ", "blank "},
        {"quote\"", "quote\""},
        {"", ""},
        {"dash-", "dash-"},  // '-' is below '.'
        {"slash/", "slash/."},
    };
    for (const Case& c : cases) EXPECT_EQ(TApplication::ErrorBoxText(c.message), c.shown);
}

TEST(Application, TitleIsTheProgramNameUpToItsFirstFullStop) {
    struct Case {
        const char* path;
        const char* title;
    };
    const Case cases[] = {
        {"/opt/x/Orvanta", "Orvanta"},
        {"/opt/x.y/ORVANTA.bin.exe", "Orvanta"},
        {"orvanta", "orvanta"},
        // Every character after the first is lowered, not only A to Z; the first stays.
        {"/opt/ÉTAT.exe", "État"},
        {"/opt/ORVANTÄ", "Orvantä"},
        {"/opt/éCOLE", "école"},
        {"/opt/ΣΟΦ", "Σοφ"},
        {"/opt/AЖ𐐀", "Aж𐐨"},
        // Bytes that are no UTF-8 stay as they are, the letters around them lowered.
        {"/opt/A\377B\303", "A\377b\303"},
        {"/opt/\377AB", "\377ab"},
        {"/opt/.hidden", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TApplication::TitleFromPath(c.path), c.title) << c.path;
}

TEST(Application, DispatchShowsAnEscapingErrorAndGoesOn) {
    TApplication app;
    app.Title = "Orvanta";
    std::vector<std::pair<std::string, std::string>> shown;
    SetMessageBoxFunc([&](TMsgKind kind, const std::string& caption, const std::string& text) {
        EXPECT_EQ(kind, TMsgKind::Error);
        shown.emplace_back(caption, text);
    });
    bool after = false;
    app.Dispatch([] { throw std::runtime_error("boom"); });
    app.Dispatch([&] { after = true; });
    SetMessageBoxFunc({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::pair<std::string, std::string>{"Orvanta", "boom."}));
    EXPECT_TRUE(after);
}

}  // namespace
