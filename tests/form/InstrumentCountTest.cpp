#include <gtest/gtest.h>

#include "rtl/Exceptions.h"
#include "support/FormFixture.h"

namespace {

using InstrumentCount = FormFixture;

std::vector<std::string> PathColumn(const TForm1& f) {
    std::vector<std::string> cells;
    for (int r = 0; r <= 6; ++r) cells.push_back(f.Com_Grid.Cells(1, r));
    return cells;
}

TEST_F(InstrumentCount, EachCountLaysOutItsRowsWithPlaceholders) {
    struct Case {
        const char* text;
        int n;
        int rowCount;
        int laidOut;  // instruments whose rows hold placeholders
    };
    const Case cases[] = {
        {"1", 1, 3, 1},  {"2", 2, 5, 2},  {"3", 3, 7, 3},   {"10", 10, 7, 3}, {" 3", 3, 7, 3},
        {"+2", 2, 5, 2}, {"03", 3, 7, 3}, {"12", 12, 7, 3}, {"$2", 2, 5, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        form->AdvComboBox1.SetVisible(true);
        form->AdvComboBox1.UserSetText(c.text);
        EXPECT_EQ(n_instr, c.n) << c.text;
        EXPECT_EQ(form->Com_Grid.RowCount(), c.rowCount) << c.text;
        EXPECT_EQ(pauses, std::vector<unsigned>{500}) << c.text;
        EXPECT_TRUE(form->Instr_panel.Visible());
        EXPECT_TRUE(form->Label2.Visible());
        EXPECT_FALSE(form->Label5.Visible());
        EXPECT_FALSE(form->Button3.Visible());
        EXPECT_EQ(form->Com_Grid.Cells(1, 0), "please edit with correct path...");
        for (int k = 1; k <= 3; ++k) {
            const bool laid = k <= c.laidOut;
            const std::string n = std::to_string(k);
            EXPECT_EQ(form->Com_Grid.Cells(0, 2 * k - 1), laid ? "tra Davavi " + n : "") << c.text;
            EXPECT_EQ(form->Com_Grid.Cells(1, 2 * k - 1),
                      laid ? "trace Davavi " + n + " path" : "");
            EXPECT_EQ(form->Com_Grid.Cells(0, 2 * k), laid ? "images Davavi " + n : "");
            EXPECT_EQ(form->Com_Grid.Cells(1, 2 * k), laid ? "images Davavi " + n + " path" : "");
        }
        TearDown();
    }
}

TEST_F(InstrumentCount, LabelIsPaintedBeforeThePauseAndThePanelShownAfter) {
    std::vector<std::string> events;
    rtl::SetSleepFunc([&](unsigned ms) {
        events.push_back("pause " + std::to_string(ms) + (form->Label2.Visible() ? " hint" : "") +
                         (form->Instr_panel.Visible() ? " panel" : ""));
    });
    ChooseCount(1);
    EXPECT_EQ(events, std::vector<std::string>{"pause 500 hint"});
}

TEST_F(InstrumentCount, ZeroAfterTwoChangesOnlyTheCount) {
    ChooseCount(2);
    form->Com_Grid.UserSetCell(1, 1, "/srv/tra1");
    OK = true;
    form->Label5.SetVisible(true);
    form->Button3.SetVisible(true);
    pauses.clear();

    ChooseCount(0);
    EXPECT_EQ(n_instr, 0);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(form->Com_Grid.RowCount(), 5);
    EXPECT_EQ(form->Com_Grid.Cells(1, 1), "/srv/tra1");
    EXPECT_TRUE(form->Instr_panel.Visible());
    EXPECT_TRUE(form->Label2.Visible());
    EXPECT_TRUE(form->Label5.Visible());
    EXPECT_TRUE(form->Button3.Visible());
    EXPECT_TRUE(OK);

    form->AdvComboBox1.UserSetText("-1");
    EXPECT_EQ(n_instr, -1);
    EXPECT_EQ(form->Com_Grid.RowCount(), 5);
}

TEST_F(InstrumentCount, ThreeThenOneThenThreeBringsBackPlaceholdersNotTypedFolders) {
    ChooseCount(3);
    for (int r = 1; r <= 6; ++r) form->Com_Grid.UserSetCell(1, r, "/typed/" + std::to_string(r));
    ChooseCount(1);
    EXPECT_EQ(form->Com_Grid.RowCount(), 3);
    EXPECT_EQ(form->Com_Grid.Cells(1, 1), "trace Davavi 1 path");
    EXPECT_EQ(form->Com_Grid.Cells(1, 2), "images Davavi 1 path");
    EXPECT_EQ(form->Com_Grid.Cells(1, 3), "/typed/3");  // off view, kept in the store
    ChooseCount(3);
    EXPECT_EQ(form->Com_Grid.RowCount(), 7);
    EXPECT_EQ(PathColumn(*form),
              (std::vector<std::string>{"please edit with correct path...", "trace Davavi 1 path",
                                        "images Davavi 1 path", "trace Davavi 2 path",
                                        "images Davavi 2 path", "trace Davavi 3 path",
                                        "images Davavi 3 path"}));
    EXPECT_EQ(pauses.size(), 3u);
}

TEST_F(InstrumentCount, SameCountAgainRepeatsEveryStep) {
    ChooseCount(2);
    form->Com_Grid.UserSetCell(1, 3, "/typed");
    form->Com_Grid.SetCells(1, 0, "translated header");
    form->Button3.SetVisible(true);
    ChooseCount(2);
    EXPECT_EQ(pauses.size(), 2u);
    EXPECT_EQ(form->Com_Grid.Cells(1, 3), "trace Davavi 2 path");
    EXPECT_EQ(form->Com_Grid.Cells(1, 0), "please edit with correct path...");
    EXPECT_FALSE(form->Button3.Visible());
}

TEST_F(InstrumentCount, BadTextRaisesTheConversionErrorAndChangesNothing) {
    ChooseCount(2);
    pauses.clear();
    for (const char* bad : {"2 ", "two", "", " ", "+"}) {
        form->AdvComboBox1.SetText(bad);
        try {
            form->AdvComboBox1Change(&form->AdvComboBox1);
            ADD_FAILURE() << "accepted \"" << bad << '"';
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message(),
                      "''" + std::string(bad) + "'' n'est pas une valeur entière valide");
        }
        EXPECT_EQ(n_instr, 2);
        EXPECT_EQ(form->Com_Grid.RowCount(), 5);
        EXPECT_EQ(form->AdvComboBox1.Text(), bad);
    }
    EXPECT_TRUE(pauses.empty());
}

TEST_F(InstrumentCount, UserTypingAReportsTheErrorInTheStandardBox) {
    ChooseCount(2);
    app.Title = "Orvanta";
    app.Dispatch([&] { form->AdvComboBox1.UserSetText("two"); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, TMsgKind::Error);
    EXPECT_EQ(boxes[0].caption, "Orvanta");
    EXPECT_EQ(boxes[0].text, "''two'' n'est pas une valeur entière valide.");
    EXPECT_EQ(n_instr, 2);
}

TEST_F(InstrumentCount, CodeWriteOfTheBoxTextRunsNothing) {
    form->AdvComboBox1.SetText("3");
    EXPECT_EQ(n_instr, 0);
    EXPECT_TRUE(pauses.empty());
    EXPECT_FALSE(form->Instr_panel.Visible());
}

}  // namespace
