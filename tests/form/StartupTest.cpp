#include <gtest/gtest.h>

#include <filesystem>

#include "support/FormFixture.h"
#include "support/TempDir.h"

namespace {

const char* const kWarning1 =
    "        WARNING!!! Open app only on the destination machine and on the dedicated disk.";
const char* const kWarning2 = "                                   (check instructions)";

// The window created by the application object, as at start-up, in a folder holding the
// shipped translation workbook and, when given, a "config.ini".
class Startup : public FormFixture {
protected:
    TForm1& Start(const char* config, bool workbook = true) {
        if (workbook)
            std::filesystem::copy_file(
                std::filesystem::path(ORVANTA_FIXTURES_DIR) / "../../data/traduction.xls",
                "traduction.xls");
        if (config) TempCurrentDir::Write("config.ini", config);
        app.Title = "Orvanta";
        TForm1* created = nullptr;
        app.CreateForm(created);
        return *created;
    }
    TempCurrentDir dir;
};

TEST_F(Startup, WithoutConfigTheWindowOpensAtStartWithTheWarning) {
    TForm1& f = Start(nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(f.Label6.Caption(), "File config.ini NOT exists yet");
    EXPECT_EQ(f.Memo2.Lines.Lines(), (std::vector<std::string>{kWarning1, kWarning2}));
    EXPECT_EQ(f.Memo2.Font.Size, 18);
    EXPECT_EQ(f.Memo2.Height, 65);
    EXPECT_EQ(f.Com_Grid.ColWidths(0), 150);
    EXPECT_EQ(f.Com_Grid.ColWidths(1), 1000);
    EXPECT_EQ(f.Com_Grid.ColWidths(2), 50);
    EXPECT_EQ(f.AdvStringGrid1.RowCount(), 28);
    EXPECT_FALSE(f.AdvComboBox1.Visible());
    EXPECT_FALSE(f.Instr_panel.Visible());
    EXPECT_TRUE(pauses.empty());
}

TEST_F(Startup, ConfigWithLanguageAndCountOpensInItsStageAfterThePause) {
    TForm1& f = Start(
        "[Main]\r\nLanguage=nl\r\nQCDest=/q\r\n[Multi]\r\ninstrCount=2\r\n"
        "traDavavi1=/t1\r\n");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(pauses, std::vector<unsigned>{500});
    EXPECT_EQ(f.Label6.Caption(), "Orvanta: config.ini-editor");  // the table's text
    EXPECT_EQ(f.Com_Grid.Cells(1, 0), "vul het juiste pad in...");
    EXPECT_EQ(f.Com_Grid.Cells(1, 1), "/t1");
    EXPECT_EQ(f.QCDest.Text(), "/q");
    EXPECT_TRUE(f.Instr_panel.Visible());
    EXPECT_EQ(f.Memo2.Lines.Lines(), (std::vector<std::string>{kWarning1, kWarning2}));
    EXPECT_EQ(f.Memo2.Font.Size, 18);
    EXPECT_FALSE(f.Button3.Visible());
    EXPECT_FALSE(f.Button4.Visible());
}

TEST_F(Startup, ConfigWithoutLanguageKeepsTheStatus) {
    TForm1& f = Start("[Main]\r\nPrefix=AB\r\n");
    EXPECT_EQ(f.Label6.Caption(), "File config.ini exists");
    EXPECT_EQ(f.Prefix_edit.Text(), "AB");
}

TEST_F(Startup, BadCountStopsTheCreationAndTheWindowStillOpens) {
    TForm1& f = Start("[Main]\r\nLanguage=fr\r\ninstrCount=deux\r\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, TMsgKind::Error);
    EXPECT_EQ(boxes[0].text, "''deux'' n'est pas une valeur entière valide.");
    EXPECT_EQ(f.Label6.Caption(), "File config.ini exists");
    EXPECT_EQ(f.RG_langue.ItemIndex(), -1);  // the settings pass never ran
    EXPECT_TRUE(f.AdvComboBox1.Visible());
    EXPECT_EQ(f.Memo2.Lines.Count(), 0);
    EXPECT_EQ(f.Com_Grid.ColWidths(1), 256);
    EXPECT_EQ(app.MainForm(), &f);
}

TEST_F(Startup, MissingWorkbookSkipsEveryLaterStep) {
    TForm1& f = Start("[Main]\r\nPrefix=AB\r\n", /*workbook=*/false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Impossible d'ouvrir le fichier \"" +
                                 (dir.Path() / "traduction.xls").string() +
                                 "\". No such file or directory.");
    EXPECT_EQ(f.Label6.Caption(), "");
    EXPECT_EQ(f.Prefix_edit.Text(), "UP");  // config.ini not loaded
    EXPECT_EQ(f.Memo2.Lines.Count(), 0);
    EXPECT_EQ(f.Memo2.Font.Size, 8);
    // A language choice still resets the preview and shows the count box.
    f.RG_langue.SetItemIndex(0);
    EXPECT_EQ(f.Memo2.Lines.Lines(), std::vector<std::string>{"[Main]"});
    EXPECT_TRUE(f.AdvComboBox1.Visible());
    EXPECT_EQ(f.Button3.Caption(), "Validez");
}

TEST_F(Startup, InstructionsFollowTheLanguage) {
    TForm1& f = Start(nullptr);
    const std::pair<int, const char*> cases[] = {
        {-1, " !!! Run this applicatin on destination machine and disk !!!\r\n"},
        {0, " !!! Run this applicatin on destination machine and disk !!!\r\n"},
        {1, "!!! Exécutez cette application sur la machine et le disque de destination !!!\r\n"},
        {2, "!!! Voer deze applicatie uit op de doelmachine en -schijf !!! \r\n"},
    };
    for (const auto& [index, firstLine] : cases) {
        f.RG_langue.SetItemIndex(index);
        boxes.clear();
        f.Instructions1.Click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.substr(0, std::string(firstLine).size()), firstLine);
        EXPECT_EQ(boxes[0].kind, TMsgKind::Information);
        EXPECT_EQ(boxes[0].caption, "Orvanta");
    }
}

}  // namespace
