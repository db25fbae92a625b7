/*
 * Tests the window's save action, which writes the Memo2 text to "config.ini" in the current
 * folder, moves any previous file to a backup named "config_" plus a fourteen-digit time stamp and
 * ".txt", and reports the result in a message box. The ConfigSave fixture fixes the clock through
 * rtl::SetNowFunc and gives each test an empty current folder. Save moves the clock, types the
 * preview and clicks Button4. Checks read back the folder listing, the file bytes, the box texts
 * and the recorded pauses. Failures are injected per system call and file name through
 * ScopedFaults, or produced for real on a small tmpfs in a child process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "form/Unit1.h"
#include "rtl/SysUtils.h"
#include "support/ChildProcess.h"
#include "support/FileTestTools.h"
#include "support/FormFixture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// Both texts are compared exactly with the boxes' texts, so any change in the window's wording
// must be made here too.
const std::string kSaved = "config.ini correctly saved ;-)";
const std::string kNotSaved = "config.ini NO SAVED !!!";

// The fixture's default clock. Its milliseconds never reach a name, so it yields the stamp ending
// in 090507.
constexpr rtl::TDateTime kFeb3At090507{2026, 2, 3, 9, 5, 7, 250};

// Only the time of day varies, so the backup names of two saves in one test differ only in their
// last six digits.
rtl::TDateTime At(int hour, int minute, int second, int millisecond = 0) {
    return {2026, 2, 3, hour, minute, second, millisecond};
}

// Takes every free block, or every free inode, of the disk that holds the current directory.
void FillDisk(bool inodes) {
    // Each empty file uses one inode and no blocks. The first file that cannot be opened means no
    // inode is left, and the block filling below is then skipped.
    if (inodes) {
        for (int i = 0;; ++i) {
            std::ofstream file("filler-" + std::to_string(i));
            if (!file) return;
        }
    }
    // Writes 4096-byte blocks until a write fails, which leaves at most a partial block free.
    std::ofstream file("filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (file.write(block.data(), block.size())) {
    }
    // What the stream's buffer held when it failed may still go out on closing.
    file.close();
    // Takes any room the close left, in a file of its own. On a full disk this open or write just
    // fails without throwing.
    std::ofstream("filler-tail", std::ios::binary) << 'x';
}

// A fresh window in an empty current directory, with the clock fixed.
class ConfigSave : public FormFixture {
protected:
    // The lambda reads now_ at every call, so Save can change the clock between saves without
    // installing a new function.
    void SetUp() override {
        FormFixture::SetUp();
        rtl::SetNowFunc([this] { return now_; });
    }
    // An empty function restores the real clock, as NowInTS's own test relies on. It must be
    // restored before the base's teardown.
    void TearDown() override {
        rtl::SetNowFunc({});
        FormFixture::TearDown();
    }

    // The user's save of `preview` at `when`.
    void Save(std::string_view preview, rtl::TDateTime when = kFeb3At090507) {
        // The clock is set before the click, so both the backup name and tempstr come from `when`.
        now_ = when;
        form->Memo2.UserSetText(preview);
        form->Button4.Click();
    }

    // Box texts in the order they were shown, so a failure box after a success box is visible.
    Names Messages() const {
        Names texts;
        for (const auto& box : boxes) texts.push_back(box.text);
        return texts;
    }

    // The current folder for the test, so every relative name in the checks resolves inside it.
    TempCurrentDir cwd_;
    rtl::TDateTime now_ = kFeb3At090507;
};

TEST(NowInTS, FourteenDigitsOfTheLocalTimeOnA24HourClock) {
    struct Case {
        rtl::TDateTime now;
        const char* expected;
    };
    // The second case keeps hour 15 rather than 03, and the last case drops 999 ms instead of
    // rounding up into the next second.
    const Case cases[] = {
        {{2026, 2, 3, 9, 5, 7, 0}, "20260203090507"},
        {{2026, 2, 3, 15, 4, 5, 0}, "20260203150405"},
        {{2026, 2, 3, 0, 30, 0, 0}, "20260203003000"},
        {{2026, 12, 31, 23, 59, 59, 999}, "20261231235959"},
    };
    for (const auto& c : cases) {
        rtl::SetNowFunc([&] { return c.now; });
        EXPECT_EQ(NowInTS(), c.expected);
    }
    // Once the real clock is back, only the format can be checked: fourteen characters, every one
    // a digit.
    rtl::SetNowFunc({});
    const std::string real = NowInTS();
    EXPECT_EQ(real.size(), 14u);
    EXPECT_EQ(real.find_first_not_of("0123456789"), std::string::npos) << real;
}

// The first save makes no backup. It expects one Information box captioned with the application
// title, one 500 pause, and tempstr set to the stamp of the save.
TEST_F(ConfigSave, WithoutPreviousFileWritesOnlyTheNewFile) {
    Save("[Main]\r\nLanguage=fr\r\n");
    EXPECT_EQ(FolderNames(), (Names{"config.ini"}));
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "[Main]\r\nLanguage=fr\r\n");
    EXPECT_EQ(Messages(), (Names{kSaved}));
    EXPECT_EQ(boxes[0].kind, TMsgKind::Information);
    EXPECT_EQ(boxes[0].caption, app.Title);
    EXPECT_EQ(pauses, (std::vector<unsigned>{500}));
    EXPECT_EQ(tempstr, "20260203090507");
}

TEST_F(ConfigSave, PreviousFileBecomesTheBackupUnchanged) {
    // The previous file ends without CR LF, so a backup that had passed through the save's
    // line-ending conversion would differ from it.
    const std::string previous("[Main]\r\nImageDest=C:\\\xE9t\xE9\r\nno break\0\xFF", 31);
    TempCurrentDir::Write("config.ini", previous);
    Save("[Main]\r\nLanguage=uk\r\n");
    // A backup name is built from the clock at the save that moves the file, not from the file's
    // age.
    EXPECT_EQ(FolderNames(), (Names{"config.ini", "config_20260203090507.txt"}));
    EXPECT_EQ(TempCurrentDir::Read("config_20260203090507.txt"), previous);
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "[Main]\r\nLanguage=uk\r\n");
    EXPECT_EQ(Messages(), (Names{kSaved}));
    EXPECT_EQ(pauses, (std::vector<unsigned>{500}));
}

TEST_F(ConfigSave, BackupNameCarriesTheHourOfA24HourClock) {
    TempCurrentDir::Write("config.ini", "first");
    // At the second save, the file moved is the text the first save wrote, which now ends with the
    // CR LF the save appends.
    Save("second", At(15, 4, 5));
    Save("third", At(0, 30, 0, 999));
    EXPECT_EQ(FolderNames(),
              (Names{"config.ini", "config_20260203003000.txt", "config_20260203150405.txt"}));
    EXPECT_EQ(TempCurrentDir::Read("config_20260203150405.txt"), "first");
    EXPECT_EQ(TempCurrentDir::Read("config_20260203003000.txt"), "second\r\n");
    EXPECT_EQ(tempstr, "20260203003000");
}

TEST_F(ConfigSave, EverySaveLeavesItsBackupAndTheNewestText) {
    TempCurrentDir::Write("config.ini", "before");
    // Each save moves the text written by the one before, so every generation survives under the
    // time of the save that replaced it.
    Save("one", At(10, 0, 0));
    Save("two", At(10, 0, 3));
    Save("three", At(10, 0, 9));
    EXPECT_EQ(FolderNames(), (Names{"config.ini", "config_20260203100000.txt",
                                    "config_20260203100003.txt", "config_20260203100009.txt"}));
    EXPECT_EQ(TempCurrentDir::Read("config_20260203100000.txt"), "before");
    EXPECT_EQ(TempCurrentDir::Read("config_20260203100003.txt"), "one\r\n");
    EXPECT_EQ(TempCurrentDir::Read("config_20260203100009.txt"), "two\r\n");
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "three\r\n");
    EXPECT_EQ(Messages(), (Names{kSaved, kSaved, kSaved}));
    EXPECT_EQ(pauses, (std::vector<unsigned>{500, 500, 500}));
}

// A directory named "config.ini" is neither taken as a previous file nor replaced. The pause still
// happens, and then the final move finds the name taken.
TEST_F(ConfigSave, FolderNamedConfigIniIsLeftAlone) {
    fs::create_directory("config.ini");
    TempCurrentDir::Write("config.ini/inside.txt", "kept");
    Save("[Main]\r\n");
    EXPECT_EQ(FolderNames(), (Names{"config.ini"}));
    EXPECT_EQ(FolderNames("config.ini"), (Names{"inside.txt"}));
    EXPECT_EQ(TempCurrentDir::Read("config.ini/inside.txt"), "kept");
    EXPECT_EQ(Messages(), (Names{kNotSaved}));
    EXPECT_EQ(pauses, (std::vector<unsigned>{500}));
    EXPECT_EQ(tempstr, "20260203090507");
}

// The backup's name is taken: the previous file must not be lost, so nothing is written and
// the save reports at once, without the pause that only precedes a write.
TEST_F(ConfigSave, TakenBackupNameKeepsEveryFile) {
    TempCurrentDir::Write("config.ini", "before");
    // Both saves fall in the same second, and milliseconds never reach the name, so the second
    // save computes the backup name that already exists.
    Save("first", At(9, 5, 7, 100));
    Save("second", At(9, 5, 7, 900));
    EXPECT_EQ(FolderNames(), (Names{"config.ini", "config_20260203090507.txt"}));
    EXPECT_EQ(TempCurrentDir::Read("config_20260203090507.txt"), "before");
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "first\r\n");
    EXPECT_EQ(Messages(), (Names{kSaved, kNotSaved}));
    EXPECT_EQ(pauses, (std::vector<unsigned>{500}));

    // A backup that was there before the run is just as safe.
    TempCurrentDir::Write("config_20260203090508.txt", "older backup");
    Save("third", At(9, 5, 8));
    EXPECT_EQ(TempCurrentDir::Read("config_20260203090508.txt"), "older backup");
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "first\r\n");
    EXPECT_EQ(Messages().back(), kNotSaved);

    // A free backup name lets the save through again, and what gets backed up is the text of the
    // first save.
    Save("fourth", At(9, 5, 9));
    EXPECT_EQ(TempCurrentDir::Read("config_20260203090509.txt"), "first\r\n");
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "fourth\r\n");
    EXPECT_EQ(Messages().back(), kSaved);
}

// The new text is written in full before the previous file is moved: a write that fails leaves
// "config.ini" where the program that reads it looks, and nothing was changed to pause for.
TEST_F(ConfigSave, AFailedWriteLeavesThePreviousFileInPlace) {
    TempCurrentDir::Write("config.ini", "before");
    {
        // The size limit makes writing 10000 bytes fail. Its scope ends before the checks, so
        // reading the file back is not limited.
        ScopedFileSizeLimit limit(4096);
        Save(std::string(10000, 'x'));
    }
    EXPECT_EQ(FolderNames(), (Names{"config.ini"}));
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "before");
    EXPECT_EQ(Messages(), (Names{kNotSaved}));
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(tempstr, "20260203090507");
}

TEST_F(ConfigSave, EveryFailureBeforeTheLastMoveLeavesConfigIniAsItWas) {
    struct Case {
        const char* what;
        const char* call;
        // Selects whether the fault hits the temporary file or the previous "config.ini".
        bool onTemporary;  // else on "config.ini" itself
        int err;
    };
    const Case cases[] = {
        {"no free inode", "open", true, ENOSPC},
        {"quota of files", "open", true, EDQUOT},
        {"disk full", "write", true, ENOSPC},
        {"quota of blocks", "write", true, EDQUOT},
        {"disk full on flushing", "fsync", true, ENOSPC},
        {"device error on flushing", "fsync", true, EIO},
        {"previous file cannot be moved", "renameat2", false, EACCES},
        {"previous file busy", "renameat2", false, EBUSY},
    };
    const std::string previous("[Main]\r\nImageDest=\xE9\r\n", 21);
    // Advanced for each case so that no two cases could share a backup name.
    int second = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempCurrentDir::Write("config.ini", previous);
        // The fixture keeps boxes and pauses across saves, so each case clears them and checks
        // only its own save.
        boxes.clear();
        pauses.clear();
        {
            // Returns the errno to inject into the matching call, or 0 to let the call run as
            // usual.
            ScopedFaults faults([&](std::string_view call, const std::string& name) {
                return call == c.call &&
                               (c.onTemporary ? IsTemporaryName(name) : name == "config.ini")
                           ? c.err
                           : 0;
            });
            Save("[Main]\r\nLanguage=fr\r\n", At(12, 0, second++));
        }
        // The listing shows dot-names too, as the full-disk test relies on, so a temporary left
        // behind would fail here.
        EXPECT_EQ(FolderNames(), (Names{"config.ini"}));
        EXPECT_EQ(TempCurrentDir::Read("config.ini"), previous);
        EXPECT_EQ(Messages(), (Names{kNotSaved}));
        EXPECT_TRUE(pauses.empty());
    }
}

// The last move fails: the previous file goes back under its name, from its backup.
TEST_F(ConfigSave, AFailedLastMovePutsThePreviousFileBack) {
    // Without a previous file there is nothing to put back, and the folder must end up empty.
    for (const bool hadPrevious : {true, false}) {
        SCOPED_TRACE(hadPrevious ? "previous file" : "no previous file");
        if (hadPrevious) TempCurrentDir::Write("config.ini", "before");
        boxes.clear();
        pauses.clear();
        {
            ScopedFaults faults([](std::string_view call, const std::string& name) {
                // Only the final move of the temporary onto "config.ini" fails; moving the
                // previous file to its backup succeeds.
                return call == "renameat2" && IsTemporaryName(name) ? EACCES : 0;
            });
            Save("[Main]\r\n");
        }
        EXPECT_EQ(FolderNames(), hadPrevious ? Names{"config.ini"} : Names{});
        if (hadPrevious) {
            EXPECT_EQ(TempCurrentDir::Read("config.ini"), "before");
        }
        EXPECT_EQ(Messages(), (Names{kNotSaved}));
        // The pause still shows, because it comes after the previous file was moved and before the
        // final move.
        EXPECT_EQ(pauses, (std::vector<unsigned>{500}));
        // Clears the folder for the next iteration, whose first case writes no previous file.
        fs::remove("config.ini");
    }
}

// Something else created "config.ini" during the pause: it is kept, and the previous file
// stays safe under its backup name.
TEST_F(ConfigSave, ANameTakenDuringThePauseKeepsBothFiles) {
    TempCurrentDir::Write("config.ini", "before");
    {
        ScopedFaults faults([](std::string_view call, const std::string& name) {
            // Another writer takes the name just before the final move. That move must refuse to
            // replace it, so the save reports a failure instead of overwriting.
            if (call == "renameat2" && IsTemporaryName(name))
                TempCurrentDir::Write("config.ini", "someone else's");
            return 0;
        });
        Save("[Main]\r\n");
    }
    EXPECT_EQ(FolderNames(), (Names{"config.ini", "config_20260203090507.txt"}));
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "someone else's");
    EXPECT_EQ(TempCurrentDir::Read("config_20260203090507.txt"), "before");
    EXPECT_EQ(Messages(), (Names{kNotSaved}));
}

// Some network and FUSE mounts offer neither a rename that refuses to replace nor hard links.
TEST_F(ConfigSave, SavesWhereTheMountOffersNoMoveThatRefusesToReplace) {
    ScopedFaults faults([](std::string_view call, const std::string&) {
        // The EINVAL stands for a rename flag the mount does not support, and link is refused too.
        // The save must still write, and still refuse to replace a taken backup name.
        if (call == "renameat2") return EINVAL;
        return call == "link" ? EPERM : 0;
    });
    Save("first", At(10, 0, 0));
    EXPECT_EQ(FolderNames(), (Names{"config.ini"}));
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "first\r\n");

    Save("second", At(10, 0, 1));
    EXPECT_EQ(FolderNames(), (Names{"config.ini", "config_20260203100001.txt"}));
    EXPECT_EQ(TempCurrentDir::Read("config_20260203100001.txt"), "first\r\n");
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "second\r\n");

    // The backup's name is taken: the previous file stays where it is.
    Save("third", At(10, 0, 1, 500));
    EXPECT_EQ(TempCurrentDir::Read("config_20260203100001.txt"), "first\r\n");
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "second\r\n");
    EXPECT_EQ(FolderNames(), (Names{"config.ini", "config_20260203100001.txt"}));

    EXPECT_EQ(Messages(), (Names{kSaved, kSaved, kNotSaved}));
    EXPECT_EQ(pauses, (std::vector<unsigned>{500, 500}));
}

// A real full disk: a small tmpfs of the test's own, filled up, in a child with a mount
// namespace of its own. The injected failures above stand in where no tmpfs can be mounted.
TEST_F(ConfigSave, AFullDiskLeavesThePreviousFileInPlace) {
    struct Case {
        const char* what;
        const char* options;
        bool fillInodes;
    };
    // The first case fills blocks of a 64k disk. The second allows only 16 inodes, so FillDisk
    // runs out of inodes before space.
    const Case cases[] = {{"no free space", "size=64k", false},
                          {"no free inode", "size=1m,nr_inodes=16", true}};
    const fs::path disk = cwd_.Path() / "disk";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directory(disk);
        const ChildOutcome outcome =
            RunInChild({.tmpfs = disk, .tmpfsOptions = c.options, .root = {}, .cwd = disk}, [&] {
                std::string wrong;
                TempCurrentDir::Write("config.ini", "before");
                FillDisk(c.fillInodes);
                Save("[Main]\r\nLanguage=fr\r\n");
                const Names names = FolderNames();
                // Exactly one "config.ini", with no dot-named temporary and no "config_" backup
                // left beside it.
                if (std::count(names.begin(), names.end(), "config.ini") != 1 ||
                    std::any_of(names.begin(), names.end(), [](const std::string& n) {
                        return n.starts_with(".") || n.starts_with("config_");
                    }))
                    wrong += "left in the folder: " + testing::PrintToString(names) + "\n";
                if (TempCurrentDir::Read("config.ini") != "before") wrong += "config.ini changed\n";
                if (Messages() != Names{kNotSaved})
                    wrong += "messages: " + testing::PrintToString(Messages()) + "\n";
                return wrong;
            });
        // The child reports a skip where no tmpfs can be mounted in its own namespace.
        if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
        EXPECT_EQ(outcome.report, "");
    }
}

TEST_F(ConfigSave, FolderRefusingNewFilesReportsTheFailure) {
    // /proc refuses new files, so even the temporary cannot be created.
    ScopedCwd refusing("/proc");
    Save("[Main]\r\n");
    EXPECT_FALSE(fs::exists("config.ini"));
    // /proc has entries of its own, so only names the save could have left are checked.
    for (const auto& name : FolderNames()) {
        EXPECT_EQ(name.find("config.ini"), std::string::npos) << name;
        EXPECT_NE(name.rfind("config_", 0), 0u) << name;
    }
    EXPECT_EQ(Messages(), (Names{kNotSaved}));
}

TEST_F(ConfigSave, FailureOfTheSuccessBoxCountsAsAFailedSave) {
    Names shown;
    // A throw from the success box must be turned into the failure box; `shown` records both in
    // order.
    SetMessageBoxFunc([&](TMsgKind, const std::string&, const std::string& text) {
        shown.push_back(text);
        if (text == kSaved) throw std::runtime_error("the box could not be shown");
    });
    Save("[Main]\r\n");
    EXPECT_EQ(shown, (Names{kSaved, kNotSaved}));
}

TEST_F(ConfigSave, BytesOnDisk) {
    struct Case {
        const char* what;
        std::string preview;
        std::string expected;
    };
    // Characters become single bytes of a code page with no signature. A character with no
    // equivalent becomes '?', and every line, the last included, ends with CR LF.
    const Case cases[] = {
        {"Windows code page, no signature", "Dest=D:\\Prénom\r\nPrix=5€\r\n",
         "Dest=D:\\Pr\xE9nom\r\nPrix=5\x80\r\n"},
        {"every line ends with CR LF", "[Main]\nA=1\r\n\r\nno equals sign\nlast",
         "[Main]\r\nA=1\r\n\r\nno equals sign\r\nlast\r\n"},
        {"no equivalent, near equivalent", "a=中\r\nb=Łóż\r\n", "a=?\r\nb=L\xF3z\r\n"},
        {"emptied preview", "", ""},
    };
    int second = 0;
    for (const auto& c : cases) {
        // No previous file, so no backup is made and the bytes read back are this case's alone.
        fs::remove("config.ini");
        Save(c.preview, At(11, 0, second++));
        EXPECT_EQ(TempCurrentDir::Read("config.ini"), c.expected) << c.what;
    }
    EXPECT_EQ(Messages(), Names(std::size(cases), kSaved));
}

// Records every change a control reports to its view.
class ChangeRecorder : public TControlPeer {
public:
    // Counts every notification the control sends, whatever its kind.
    void Changed(TChange, int, int) override { ++changes; }
    int changes = 0;
};

// Recurses into nested containers, so controls inside panels report to the same recorder.
void AttachToAll(TWinControl& container, ChangeRecorder& recorder) {
    for (TControl* control : container.Controls()) {
        control->SetPeer(&recorder);
        if (auto* inner = dynamic_cast<TWinControl*>(control)) AttachToAll(*inner, recorder);
    }
}

// Saving must leave every control and the globals OK and n_instr as they were.
TEST_F(ConfigSave, TheWindowStaysAsItWas) {
    form->Memo2.UserSetText("[Main]\r\nLanguage=nl\r\n");
    form->Button4.SetVisible(true);
    form->Memo2.SetHeight(745);
    OK = true;
    n_instr = 2;
    ChangeRecorder recorder;
    AttachToAll(*form, recorder);
    form->Button4.Click();
    // The remaining checks mean something only if the save succeeded.
    ASSERT_EQ(Messages(), (Names{kSaved}));
    EXPECT_EQ(recorder.changes, 0);
    EXPECT_EQ(form->Memo2.Lines.Text(), "[Main]\r\nLanguage=nl\r\n");
    EXPECT_TRUE(form->Button4.Visible());
    EXPECT_EQ(form->Memo2.Height, 745);
    EXPECT_TRUE(OK);
    EXPECT_EQ(n_instr, 2);
}

}  // namespace
