#include <gtest/gtest.h>

#include <sys/stat.h>

#include "rtl/Exceptions.h"
#include "rtl/TextCodec.h"
#include "support/FormFixture.h"
#include "support/TempDir.h"

namespace {

class ConfigLoader : public FormFixture {
protected:
    // Loads `bytes` as "config.ini" into a fresh window.
    void Load(std::string_view bytes) {
        TempCurrentDir::Write("config.ini", bytes);
        form->LoadConfig();
    }
    // The translation table: Label6's key, so a language choice shows in the status line.
    void StatusTable() {
        auto& t = form->AdvStringGrid1;
        t.SetRowCount(2);
        t.SetCells(0, 1, "Label6.Caption");
        for (int c = 1; c <= 3; ++c) t.SetCells(c, 1, "status " + std::to_string(c));
    }
    template <class Cases>
    void RunCases(const Cases& cases);
    TempCurrentDir dir;
};

// What a generated file gives back after the next start.
struct Settings {
    int mode;  // 0 Standalone, 1 Client-Server
    std::string ip;
    int language;  // -1 none
    bool glims;
    int count;
};

TEST_F(ConfigLoader, GeneratedFileComesBackAtTheNextStart) {
    for (const int mode : {0, 1})
        for (const char* ip : {"10.0.0.7", ""})
            for (const int language : {-1, 0, 1, 2})
                for (const bool glims : {false, true})
                    for (const int count : {0, 1, 2, 3, 5}) {
                        const Settings s{mode, ip, language, glims, count};
                        SCOPED_TRACE(testing::Message() << mode << " '" << ip << "' " << language
                                                        << ' ' << glims << ' ' << count);
                        // Write with one window...
                        SetUp();
                        TForm1& w = *form;
                        w.Instr_panel.SetVisible(true);
                        if (s.language >= 0) w.RG_langue.SetItemIndex(s.language);
                        if (s.count > 0) ChooseCount(s.count);
                        w.RadioGroup1.SetItemIndex(s.mode);
                        w.Client_IP.SetText(s.ip);
                        w.CheckBox1.SetChecked(s.glims);
                        w.Prefix_edit.SetText("P=1 ");
                        w.QCDest.SetText("/données/qc");
                        w.InfoToLISPrefix_Edit.SetText("LIZ");
                        w.AdvEdit5.SetText("90");
                        for (int r = 1; r <= 6; ++r)
                            w.Com_Grid.UserSetCell(1, r, "/i/" + std::to_string(r));
                        w.Button3Click(&w.Button3);
                        const std::vector<std::string> written = w.Memo2.Lines.Lines();
                        const auto bytes = rtl::EncodeAnsi(w.Memo2.Lines.Text());
                        TearDown();

                        // ...and read it with the next.
                        SetUp();
                        Load({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
                        TForm1& r = *form;
                        const bool clientServer = s.mode == 1 && !s.ip.empty();
                        EXPECT_EQ(r.RadioGroup1.ItemIndex(), clientServer ? 1 : 0);
                        EXPECT_EQ(r.Client_IP.Visible(), clientServer);
                        EXPECT_EQ(r.Client_IP.Text(), clientServer ? s.ip : "");
                        EXPECT_EQ(r.RG_langue.ItemIndex(), s.language);
                        EXPECT_EQ(r.CheckBox1.Checked(), s.glims);
                        EXPECT_EQ(r.Prefix_edit.Text(), "P=1 ");
                        EXPECT_EQ(r.QCDest.Text(), "/données/qc");
                        EXPECT_EQ(r.InfoToLISPrefix_Edit.Text(), s.glims ? "LIZ" : "LIS");
                        EXPECT_EQ(r.AdvEdit5.Text(), "60");
                        EXPECT_EQ(n_instr, s.count);
                        EXPECT_EQ(r.AdvComboBox1.Text(), std::to_string(s.count));
                        EXPECT_EQ(r.AdvComboBox1.Visible(), s.count > 0 || s.language >= 0);
                        for (int row = 1; row <= 6; ++row)
                            EXPECT_EQ(r.Com_Grid.Cells(1, row), row <= 2 * std::min(s.count, 3)
                                                                    ? "/i/" + std::to_string(row)
                                                                    : "");
                        // Generating again gives the same text, but for an empty address.
                        r.Button3Click(&r.Button3);
                        if (s.mode == 0 || clientServer) {
                            EXPECT_EQ(r.Memo2.Lines.Lines(), written);
                        }
                        TearDown();
                    }
}

struct FileCase {
    const char* name;
    const char* bytes;
    std::function<void(const TForm1&)> check;
};

template <class Cases>
void ConfigLoader::RunCases(const Cases& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Load(c.bytes);
        c.check(*form);
        TearDown();
    }
}

TEST_F(ConfigLoader, LinesAreMatchedAtTheirStartExactly) {
    const FileCase cases[] = {
        {"first line never examined", "Prefix=AA\r\nByDay=YES\r\n",
         [](const TForm1& f) {
             EXPECT_EQ(f.Prefix_edit.Text(), "UP");
             EXPECT_EQ(f.ByDay.Text(), "YES");
         }},
        {"blanks, case and spaces before = hold no key",
         "[Main]\r\n Prefix=A\r\nprefix=B\r\nPrefix =C\r\nPREFIX=D\r\n",
         [](const TForm1& f) { EXPECT_EQ(f.Prefix_edit.Text(), "UP"); }},
        {"GLIMS keys reach only their own fields",
         "[Main]\r\nInfoToLisPrefix=IP\r\nResizedImageDest=/r\r\nPrefix=PP\r\nImageDest=/img\r\n",
         [](const TForm1& f) {
             EXPECT_EQ(f.Prefix_edit.Text(), "PP");
             EXPECT_EQ(f.ImageDest.Text(), "/img");
             EXPECT_EQ(f.InfoToLISPrefix_Edit.Text(), "IP");
             EXPECT_EQ(f.ResizedImageDest_Edit.Text(), "/r");
             EXPECT_FALSE(f.CheckBox1.Checked());
         }},
        {"value holds = and trailing blanks", "[Main]\r\nPrefix=a=b  \r\nCycle=\r\n",
         [](const TForm1& f) {
             EXPECT_EQ(f.Prefix_edit.Text(), "a=b  ");
             EXPECT_EQ(f.Cycle.Text(), "");
         }},
        {"keys taken in either section, last wins",
         "[Main]\r\n[Multi]\r\nTimeout=1\r\n[Main]\r\nTimeout=2\r\n",
         [](const TForm1& f) { EXPECT_EQ(f.Timeout.Text(), "2"); }},
        {"User_IP anywhere selects Client-Server", "[Main]\r\nPrefix=X\r\nUser_IP=host=1\r\n",
         [](const TForm1& f) {
             EXPECT_EQ(f.RadioGroup1.ItemIndex(), 1);
             EXPECT_TRUE(f.Client_IP.Visible());
             EXPECT_EQ(f.Client_IP.Text(), "host=1");
         }},
        {"User_IP without = takes the whole line", "[Main]\r\nUser_IPx\r\n",
         [](const TForm1& f) { EXPECT_EQ(f.Client_IP.Text(), "User_IPx"); }},
        {"empty User_IP selects Standalone", "[Main]\r\nUser_IP=\r\n",
         [](const TForm1& f) {
             EXPECT_EQ(f.RadioGroup1.ItemIndex(), 0);
             EXPECT_FALSE(f.Client_IP.Visible());
             EXPECT_EQ(f.Client_IP.Text(), "");
         }},
        {"lone CR and LF end lines; LF CR ends two", "[Main]\nPrefix=A\rCycle=5\n\rByDay=D",
         [](const TForm1& f) {
             EXPECT_EQ(f.Prefix_edit.Text(), "A");
             EXPECT_EQ(f.Cycle.Text(), "5");
             EXPECT_EQ(f.ByDay.Text(), "D");
             EXPECT_EQ(f.Memo1.Lines.Count(), 5);
         }},
        {"one line", "ByDay=YES", [](const TForm1& f) { EXPECT_EQ(f.ByDay.Text(), "NO"); }},
        {"empty file", "",
         [](const TForm1& f) {
             EXPECT_EQ(f.Memo1.Lines.Count(), 0);
             EXPECT_EQ(f.RadioGroup1.ItemIndex(), 0);
         }},
    };
    RunCases(cases);
}

TEST_F(ConfigLoader, CountLineLaysOutTheGridBeforeFoldersAreTaken) {
    const FileCase cases[] = {
        {"Source= with a count of 2",
         "[Main]\r\ntraDavavi2=/t2\r\nSource=Davavi\r\n[Multi]\r\ninstrCount=2\r\ntraDavavi1=/"
         "t1\r\n"
         "imagesDavavi3=/i3\r\n",
         [](const TForm1& f) {
             EXPECT_EQ(f.AdvComboBox1.Text(), "1");
             EXPECT_EQ(n_instr, 2);
             EXPECT_EQ(f.Com_Grid.RowCount(), 5);
             EXPECT_EQ(f.Com_Grid.Cells(1, 1), "/t1");
             EXPECT_EQ(f.Com_Grid.Cells(1, 2), "images Davavi 1 path");
             EXPECT_EQ(f.Com_Grid.Cells(1, 3), "/t2");
             EXPECT_EQ(f.Com_Grid.Cells(1, 6), "");
         }},
        {"count 5 takes instruments 1 to 3", "[Main]\r\ninstrCount=5\r\nimagesDavavi3=/i3\r\n",
         [](const TForm1& f) {
             EXPECT_EQ(f.AdvComboBox1.Text(), "5");
             EXPECT_EQ(n_instr, 5);
             EXPECT_EQ(f.Com_Grid.RowCount(), 7);
             EXPECT_EQ(f.Com_Grid.Cells(1, 6), "/i3");
         }},
        {"count 0 takes no folder", "[Main]\r\ninstrCount=0\r\ntraDavavi1=/t1\r\n",
         [](const TForm1& f) {
             EXPECT_EQ(n_instr, 0);
             EXPECT_TRUE(f.AdvComboBox1.Visible());
             EXPECT_FALSE(f.Instr_panel.Visible());
             EXPECT_EQ(f.Com_Grid.Cells(1, 1), "");
         }},
        {"the character after a folder key is skipped whatever it is",
         "[Main]\r\ninstrCount=1\r\ntraDavavi1:/a\r\nimagesDavavi1\xE9/b\r\n",
         [](const TForm1& f) {
             EXPECT_EQ(f.Com_Grid.Cells(1, 1), "/a");
             EXPECT_EQ(f.Com_Grid.Cells(1, 2), "/b");
         }},
        {"two count lines: each runs the handler, the last stays",
         "[Main]\r\ninstrCount=3\r\ninstrCount=1\r\n",
         [](const TForm1& f) {
             EXPECT_EQ(n_instr, 1);
             EXPECT_EQ(f.Com_Grid.RowCount(), 3);
         }},
    };
    RunCases(cases);
}

TEST_F(ConfigLoader, CountPassPausesOncePerPositiveCountLine) {
    Load("[Main]\r\ninstrCount=3\r\ninstrCount=0\r\ninstrCount=1\r\n");
    EXPECT_EQ(pauses, (std::vector<unsigned>{500, 500}));
}

TEST_F(ConfigLoader, LanguageMidFileTranslatesAndLaterKeysAreTaken) {
    StatusTable();
    form->Label6.SetCaption("File config.ini exists");
    Load("[Main]\r\nPrefix=A\r\nLanguage=fr and more\r\nCycle=9\r\ninstrCount=2\r\n");
    EXPECT_EQ(form->RG_langue.ItemIndex(), 1);
    EXPECT_EQ(form->Label6.Caption(), "status 2");
    EXPECT_EQ(form->Prefix_edit.Text(), "A");
    EXPECT_EQ(form->Cycle.Text(), "9");
    EXPECT_EQ(form->Memo2.Lines.Lines(), std::vector<std::string>{"[Main]"});
}

TEST_F(ConfigLoader, TwoLanguageLinesTheLastIsChosen) {
    StatusTable();
    Load("[Main]\r\nLanguage=nl\r\nLanguage=uk\r\n");
    EXPECT_EQ(form->RG_langue.ItemIndex(), 0);
    EXPECT_EQ(form->Label6.Caption(), "status 1");
}

TEST_F(ConfigLoader, HeaderCellShowsTheTranslationAfterTheCount) {
    auto& t = form->AdvStringGrid1;
    t.SetRowCount(2);
    t.SetCells(0, 1, "com_grid");
    t.SetCells(2, 1, "saisissez le chemin");
    Load("[Main]\r\nLanguage=fr\r\ninstrCount=1\r\n");
    EXPECT_EQ(form->Com_Grid.Cells(1, 0), "saisissez le chemin");
}

TEST_F(ConfigLoader, BadCountStopsTheLoaderKeepingWhatEarlierLinesDid) {
    try {
        Load("[Main]\r\ninstrCount=2\r\nUser_IP=host\r\ninstrCount=x\r\nPrefix=A\r\n");
        FAIL();
    } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), "''x'' n'est pas une valeur entière valide");
    }
    EXPECT_EQ(n_instr, 2);
    EXPECT_EQ(form->Com_Grid.RowCount(), 5);
    EXPECT_TRUE(form->AdvComboBox1.Visible());
    EXPECT_EQ(form->AdvComboBox1.Text(), "x");
    EXPECT_EQ(form->RadioGroup1.ItemIndex(), 0);
    EXPECT_EQ(form->Prefix_edit.Text(), "UP");
}

TEST_F(ConfigLoader, EncodingsByBomAndAccentedFolders) {
    const std::string body = "[Main]\r\nQCDest=/données/€\r\n";
    auto utf16 = [&](bool little) {
        std::u16string wide = u"[Main]\r\nQCDest=/données/€\r\n";
        std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t ch : wide) {
            const char lo = static_cast<char>(ch & 0xFF), hi = static_cast<char>(ch >> 8);
            out += little ? lo : hi;
            out += little ? hi : lo;
        }
        return out;
    };
    const auto ansi = rtl::EncodeAnsi(body);
    const std::string cases[] = {
        "\xEF\xBB\xBF" + body,
        utf16(true),
        utf16(false),
        std::string(reinterpret_cast<const char*>(ansi.data()), ansi.size()),
    };
    for (const std::string& bytes : cases) {
        SetUp();
        Load(bytes);
        EXPECT_EQ(form->QCDest.Text(), "/données/€");
        EXPECT_EQ(form->Memo1.Lines.Strings(0), "[Main]");
        TearDown();
    }
}

TEST_F(ConfigLoader, LongFolderIsTakenWhole) {
    const std::string folder = "/" + std::string(700, 'f');
    Load("[Main]\r\ninstrCount=1\r\ntraDavavi1=" + folder + "\r\nDest_Ostrevan=" + folder + "\r\n");
    EXPECT_EQ(form->Com_Grid.Cells(1, 1), folder);
    EXPECT_EQ(form->Dest_Ostrevan.Text(), folder);
}

TEST_F(ConfigLoader, FileThatCannotBeReadRaisesTheOpenError) {
    ASSERT_EQ(::mkfifo("config.ini", 0600), 0);
    try {
        form->LoadConfig();
        FAIL();
    } catch (const rtl::EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier \"" +
                                   (dir.Path() / "config.ini").string() + "\". Invalid argument");
    }
    EXPECT_EQ(form->Memo1.Lines.Lines(), std::vector<std::string>{"Memo1"});
}

}  // namespace
