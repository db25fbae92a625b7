#include <gtest/gtest.h>

#include "support/FormFixture.h"

namespace {

using Lines = std::vector<std::string>;

class ConfigGenerator : public FormFixture {
protected:
    Lines Generate() {
        form->Button3Click(&form->Button3);
        return form->Memo2.Lines.Lines();
    }
    void ChooseLanguage(int index) { form->RG_langue.SetItemIndex(index); }
};

const Lines kMainSettings = {"Prefix=UP",  "Extension=tra", "Starting_delay=30",
                             "BagStart=6", "BagLenght=9",   "Cycle=30",
                             "Timeout=60", "ByDay=NO",      "Sort_Letter=NO"};
const Lines kFolders = {"Dest_Ostrevan=...From Davavi", "ImageDest=...ImageDest", "QCDest=...QC",
                        "QCReportDest=...Reports"};
const Lines kGlims = {"ResizeFactor=33", "ResizedImageDest=...ResizeImages", "InfoToLis=...ToGlims",
                      "InfoToLisPrefix=LIS"};

Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(ConfigGenerator, StandaloneEnglishOneInstrument) {
    ChooseLanguage(0);
    ChooseCount(1);
    form->Com_Grid.UserSetCell(1, 1, "/srv/tra1");
    const Lines expected = Join({{"[Main]"},
                                 kMainSettings,
                                 {"Language=uk"},
                                 kFolders,
                                 {"[Multi]", "instrCount=1", "traDavavi1=/srv/tra1",
                                  "imagesDavavi1=images Davavi 1 path"}});
    EXPECT_EQ(Generate(), expected);
    EXPECT_EQ(expected.size(), 19u);
    EXPECT_EQ(form->Memo2.Height, 745);
    EXPECT_EQ(form->Memo2.Font.Size, 8);
    EXPECT_TRUE(form->Button4.Visible());
}

TEST_F(ConfigGenerator, LineCountFollowsModeLanguageGlimsAndCount) {
    struct Case {
        bool clientServer;
        int language;  // -1 none
        bool glims;
        int count;
        size_t lines;
    };
    const Case cases[] = {
        {false, -1, false, 0, 14}, {true, -1, false, 0, 15},  {false, 2, false, 0, 15},
        {false, -1, true, 0, 18},  {false, -1, false, 1, 18}, {false, -1, false, 2, 20},
        {false, -1, false, 3, 22}, {false, 1, false, 7, 23},  {true, 1, true, 3, 28},
        {true, 0, true, 10, 28},
    };
    for (const Case& c : cases) {
        SetUp();
        form->Instr_panel.SetVisible(true);
        form->RadioGroup1.SetItemIndex(c.clientServer ? 1 : 0);
        if (c.language >= 0) ChooseLanguage(c.language);
        form->CheckBox1.SetChecked(c.glims);
        if (c.count > 0) ChooseCount(c.count);
        const Lines lines = Generate();
        EXPECT_EQ(lines.size(), c.lines) << c.clientServer << c.language << c.glims << c.count;
        EXPECT_EQ(lines.front(), "[Main]");
        TearDown();
    }
}

TEST_F(ConfigGenerator, NoLanguageAndCountZeroEndWithTheFolderLines) {
    const Lines expected = Join({{"[Main]"}, kMainSettings, kFolders});
    EXPECT_EQ(Generate(), expected);
    form->CheckBox1.SetChecked(true);
    EXPECT_EQ(Generate(), Join({{"[Main]"}, kMainSettings, kFolders, kGlims}));
}

TEST_F(ConfigGenerator, ManyInstrumentsWriteTheTypedCountAndThreeInstruments) {
    ChooseLanguage(1);
    form->AdvComboBox1.SetVisible(true);
    form->AdvComboBox1.UserSetText("07");
    for (int r = 1; r <= 6; ++r) form->Com_Grid.UserSetCell(1, r, "/p" + std::to_string(r));
    const Lines lines = Generate();
    const Lines tail(lines.end() - 8, lines.end());
    EXPECT_EQ(tail, (Lines{"[Multi]", "instrCount=07", "traDavavi1=/p1", "imagesDavavi1=/p2",
                           "traDavavi2=/p3", "imagesDavavi2=/p4", "traDavavi3=/p5",
                           "imagesDavavi3=/p6"}));
    EXPECT_EQ(lines[10], "Language=fr");
}

TEST_F(ConfigGenerator, ModeShowsOnlyAsTheAddressLine) {
    form->Instr_panel.SetVisible(true);
    form->Client_IP.SetText("10.0.0.7");
    EXPECT_EQ(Generate()[1], "Prefix=UP");  // Standalone: no address line, whatever the field
    form->RadioGroup1.SetItemIndex(1);
    form->Client_IP.SetText("");
    EXPECT_EQ(Generate()[1], "User_IP=");
}

TEST_F(ConfigGenerator, ValuesAreWrittenRaw) {
    form->Prefix_edit.SetText(" a=b ");
    form->ImageDest.SetText("");
    form->QCDest.SetText("C:\\QC\\é €");
    form->CheckBox1.SetChecked(true);
    form->ResizeFactor_Edit.SetText("");
    const Lines lines = Generate();
    EXPECT_EQ(lines[1], "Prefix= a=b ");
    EXPECT_EQ(lines[11], "ImageDest=");
    EXPECT_EQ(lines[12], "QCDest=C:\\QC\\é €");
    EXPECT_EQ(lines[14], "ResizeFactor=");
}

TEST_F(ConfigGenerator, RegeneratingReplacesThePreviewAndItsEdits) {
    ChooseCount(2);
    const Lines first = Generate();
    form->Memo2.UserSetText("edited by hand\r\n");
    form->Memo2.SetHeight(65);
    EXPECT_EQ(Generate(), first);
    EXPECT_EQ(form->Memo2.Height, 745);
}

TEST_F(ConfigGenerator, CountZeroAfterAGateOpeningCountWritesNoInstruments) {
    ChooseCount(2);
    ChooseCount(0);
    const Lines lines = Generate();
    EXPECT_EQ(lines.back(), "QCReportDest=...Reports");
}

}  // namespace
