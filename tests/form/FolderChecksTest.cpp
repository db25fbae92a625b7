/*
 * Tests the timer tick that paints thirteen paths green, yellow or red, and the gate that derives
 * OK and the visibility of Label5 and Button3 from those colours and n_instr. The paths are seven
 * edit fields and six rows of Com_Grid. A path is green when a probe file "chk.tmp" can be made
 * and removed in it, yellow when the folder exists but the probe cannot be made, and red when
 * there is no folder. Target lets a test address an edit field, through a member pointer, and a
 * grid row alike; SetPath, SetColour and ColourOf dispatch on it. Each test sets paths, calls Tick
 * and reads colours back. Empty paths probe a root, so they run in a child with a root or tmpfs of
 * its own. ModeChoice covers the RadioGroup1 handler that shows or hides Client_IP.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "form/Unit1.h"
#include "rtl/FileSystem.h"
#include "support/ChildProcess.h"
#include "support/FileTestTools.h"
#include "support/FormFixture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The three colours the tick paints. Tests also use clWindow and clNone as colours the tick must
// leave alone.
constexpr TColor kGreen = 65280;
constexpr TColor kYellow = 0xFFFF;
constexpr TColor kRed = 255;

// One of the 13 tested paths: an edit field, or (edit == nullptr) an instrument grid row whose
// path is cell (1, row) and whose colour is cell (2, row).
struct Target {
    const char* name;
    // Member pointer to the field in TForm1. It is null for grid rows, which makes `row` the one
    // that counts.
    TAdvEdit TForm1::*edit;
    int row;
};

// The row 0 given to edit targets is never read.
constexpr Target kClientIp{"Client_IP", &TForm1::Client_IP, 0};
constexpr Target kDestOstrevan{"Dest_Ostrevan", &TForm1::Dest_Ostrevan, 0};
constexpr Target kQcDest{"QCDest", &TForm1::QCDest, 0};
constexpr Target kQcReportDest{"QCReportDest", &TForm1::QCReportDest, 0};
constexpr Target kImageDest{"ImageDest", &TForm1::ImageDest, 0};
constexpr Target kResized{"ResizedImageDest_Edit", &TForm1::ResizedImageDest_Edit, 0};
constexpr Target kInfoToLis{"InfoToLis_Edit", &TForm1::InfoToLis_Edit, 0};
// All rows share one name, so Describe appends the row number to tell them apart.
constexpr Target Row(int r) {
    return {"Com_Grid row", nullptr, r};
}

// The index into this array is what FolderName uses. For example, ImageDest at index 10 gets
// folder "f10", which YellowHoldsItBack relies on. Index 0 is Client_IP and indices 1 to 6 are
// rows 1 to 6.
constexpr std::array<Target, 13> kTargets = {
    kClientIp,     Row(1),  Row(2),        Row(3),     Row(4),   Row(5),     Row(6),
    kDestOstrevan, kQcDest, kQcReportDest, kImageDest, kResized, kInfoToLis,
};

std::string Describe(const Target& t) {
    return t.edit ? t.name : std::string(t.name) + " " + std::to_string(t.row);
}

// Grid paths go to column 1 of the target's row.
void SetPath(TForm1& form, const Target& t, const std::string& text) {
    if (t.edit)
        (form.*t.edit).SetText(text);
    else
        form.Com_Grid.SetCells(1, t.row, text);
}

// A one-cell rectangle, from (2, row) to (2, row), colours just the row's colour cell.
void SetColour(TForm1& form, const Target& t, TColor colour) {
    if (t.edit)
        (form.*t.edit).SetColor(colour);
    else
        form.Com_Grid.ColorRect(2, t.row, 2, t.row, colour);
}

// Reads the colour from where SetColour puts it, so both dispatch the same way.
TColor ColourOf(const TForm1& form, const Target& t) {
    return t.edit ? (form.*t.edit).Color() : form.Com_Grid.Colors(2, t.row);
}

// "f" + the index, the folder of target i.
std::string FolderName(size_t i) {
    std::string name = "f";
    name += std::to_string(i);
    return name;
}

// A fresh window over a temporary current folder; no path starts empty, since an empty one
// would probe the real root folder.
class FolderChecksTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        // Every path starts as a missing folder inside the test's folder, so targets a test leaves
        // alone come out red.
        for (const Target& t : kTargets) SetPath(*form, t, Missing("unset"));
    }

public:
    // create_directories accepts an existing folder, so a test may call this twice for the same
    // name.
    std::string Folder(const std::string& name) {
        fs::create_directories(base_ / name);
        return (base_ / name).string();
    }
    // Builds the path only, so tests also use it for links and files they create by other means.
    std::string Missing(const std::string& name) const { return (base_ / name).string(); }

    // Every path an existing folder of its own, Client_IP included.
    void AllGreenFolders() {
        for (size_t i = 0; i < kTargets.size(); ++i)
            SetPath(*form, kTargets[i], Folder(FolderName(i)));
    }

    // Runs the timer handler the way the timer would, with Timer1 as the sender.
    void Tick() { form->Timer1Timer(&form->Timer1); }

    // dir_ must stay declared before base_, since base_ is initialised from it and members are
    // initialised in declaration order.
    TempCurrentDir dir_;
    const fs::path base_ = dir_.Path();
};

using FolderColour = FolderChecksTest;

TEST_F(FolderColour, EachKindOfPathGetsItsColour) {
    struct Case {
        const char* what;
        std::function<std::string(FolderColour&)> path;
        TColor expected;
    };
    const Case cases[] = {
        {"folder", [](FolderColour& t) { return t.Folder("plain"); }, kGreen},
        {"folder with a final '/'", [](FolderColour& t) { return t.Folder("slash") + "/"; },
         kGreen},
        {"link to a folder",
         [](FolderColour& t) {
             // Only the link's own name is handed to the tick, so green proves the link was
             // followed.
             fs::create_directory_symlink(t.Folder("real"), t.base_ / "linked");
             return t.Missing("linked");
         },
         kGreen},
        {"folder that refuses even root", [](FolderColour&) { return std::string("/proc"); },
         kYellow},
        {"missing folder", [](FolderColour& t) { return t.Missing("gone"); }, kRed},
        {"missing parent", [](FolderColour& t) { return t.Missing("gone/sub"); }, kRed},
        {"file",
         [](FolderColour& t) {
             std::ofstream(t.base_ / "plain-file") << "data";
             return t.Missing("plain-file");
         },
         kRed},
        {"bare address", [](FolderColour&) { return std::string("192.168.1.10"); }, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.path(*this);
        for (const Target& t : kTargets) {
            SetPath(*form, t, path);
            // Reset before each tick, so a colour the tick failed to set would not match.
            SetColour(*form, t, clWindow);
        }
        Tick();
        for (const Target& t : kTargets) EXPECT_EQ(ColourOf(*form, t), c.expected) << Describe(t);
    }
}

TEST_F(FolderColour, EveryPathIsReadFromAndPaintedToItsOwnField) {
    const std::string green = Folder("green");
    const std::string red = Missing("red");
    // A "chk.tmp" directory inside makes this folder yellow.
    fs::create_directories(base_ / "yellow" / "chk.tmp");
    const std::string yellow = Missing("yellow");
    const std::string paths[] = {green, red, yellow};
    const TColor colours[] = {kGreen, kRed, kYellow};

    // Rows past the grid's row count are checked like the others.
    form->Com_Grid.SetRowCount(2);
    // The three paths cycle by index, so neighbouring fields get different colours and a swapped
    // field is caught.
    for (size_t i = 0; i < kTargets.size(); ++i) SetPath(*form, kTargets[i], paths[i % 3]);
    Tick();
    for (size_t i = 0; i < kTargets.size(); ++i)
        EXPECT_EQ(ColourOf(*form, kTargets[i]), colours[i % 3]) << Describe(kTargets[i]);
}

// Three kinds of existing "chk.tmp": a file, a directory with content, and a link that points
// nowhere. Each must survive two ticks.
TEST_F(FolderColour, AnExistingChkTmpIsNeverTouchedAndMakesTheFolderYellow) {
    const fs::path withFile = Folder("with-file");
    std::ofstream(withFile / "chk.tmp") << "someone else's";
    const fs::path withFolder = Folder("with-folder");
    fs::create_directory(withFolder / "chk.tmp");
    std::ofstream(withFolder / "chk.tmp" / "inside") << "kept";
    const fs::path withLink = Folder("with-link");
    const fs::path linkTarget = base_ / "elsewhere" / "target";
    Folder("elsewhere");
    fs::create_symlink(linkTarget, withLink / "chk.tmp");

    SetPath(*form, kImageDest, withFile.string());
    SetPath(*form, kQcDest, withFolder.string());
    SetPath(*form, Row(1), withLink.string());
    for (int tick = 0; tick < 2; ++tick) Tick();

    EXPECT_EQ(ColourOf(*form, kImageDest), kYellow);
    EXPECT_EQ(ColourOf(*form, kQcDest), kYellow);
    EXPECT_EQ(ColourOf(*form, Row(1)), kYellow);
    EXPECT_EQ(TempCurrentDir::Read(withFile / "chk.tmp"), "someone else's");
    EXPECT_EQ(TempCurrentDir::Read(withFolder / "chk.tmp" / "inside"), "kept");
    EXPECT_TRUE(fs::is_symlink(withLink / "chk.tmp"));
    EXPECT_EQ(fs::read_symlink(withLink / "chk.tmp"), linkTarget);
    // The link's target was never created, so the probe did not write through the link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(linkTarget)));
}

// Another process moves an entry of its own onto "chk.tmp" between the probe's creation and
// its removal: that entry is not the probe's to remove.
TEST_F(FolderColour, TheProbeRemovesOnlyTheFileItCreated) {
    const fs::path folder = Folder("shared");
    std::ofstream(base_ / "theirs") << "someone else's";
    int moves = 0;
    // On the first lstat of the probe, the test renames its own file over it. rename replaces the
    // probe's file, so afterwards only the test's file should remain.
    const testsupport::ScopedFaults seam([&](std::string_view call, const std::string& name) {
        if (call == "lstat" && name.ends_with("chk.tmp") && moves++ == 0)
            fs::rename(base_ / "theirs", folder / "chk.tmp");
        return 0;
    });
    SetPath(*form, kImageDest, folder.string());
    Tick();
    // Proves the seam ran, and that it ran only once.
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(testsupport::FolderNames(folder), (testsupport::Names{"chk.tmp"}));
    EXPECT_EQ(TempCurrentDir::Read(folder / "chk.tmp"), "someone else's");
}

TEST_F(FolderColour, AFolderTheUserMayNotWriteToIsYellow) {
    const fs::path folder = Folder("read-only");
    // Read and execute for everyone, and no write, so only root could create the probe.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    // Lets the unprivileged child traverse the test's folder to reach the read-only one.
    fs::permissions(base_, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    SetPath(*form, kQcDest, folder.string());
    // Root bypasses the folder's permissions, so the tick must run under another user.
    testsupport::ChildSetup unprivileged;
    unprivileged.unprivileged = true;
    const testsupport::ChildOutcome outcome = testsupport::RunInChild(unprivileged, [this] {
        Tick();
        const TColor colour = ColourOf(*form, kQcDest);
        return colour == kYellow ? std::string() : "QCDest: " + std::to_string(colour);
    });
    // Restores write access before any skip, so the folder can be removed afterwards.
    fs::permissions(folder, fs::perms::owner_all);
    if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
    EXPECT_EQ(outcome.report, "");
    // The yellow check left nothing in the folder.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(FolderColour, ATickLeavesNoProbeFileBehind) {
    AllGreenFolders();
    for (int tick = 0; tick < 3; ++tick) Tick();
    for (size_t i = 0; i < kTargets.size(); ++i) {
        EXPECT_EQ(ColourOf(*form, kTargets[i]), kGreen) << Describe(kTargets[i]);
        EXPECT_TRUE(fs::is_empty(base_ / FolderName(i))) << Describe(kTargets[i]);
    }
}

// Nothing is cached between ticks. Each colour follows the current text and what the folder holds
// now.
TEST_F(FolderColour, TheColourFollowsTheTextAndTheFolderFromTickToTick) {
    const std::string path = Missing("later");
    SetPath(*form, kImageDest, path);
    Tick();
    EXPECT_EQ(ColourOf(*form, kImageDest), kRed);
    Folder("later");
    Tick();
    EXPECT_EQ(ColourOf(*form, kImageDest), kGreen);
    SetPath(*form, kImageDest, path + "-typo");
    Tick();
    EXPECT_EQ(ColourOf(*form, kImageDest), kRed);
    SetPath(*form, kImageDest, path);
    std::ofstream(base_ / "later" / "chk.tmp") << "";
    Tick();
    EXPECT_EQ(ColourOf(*form, kImageDest), kYellow);
}

// A relative path is resolved against the current folder. "...QC" is an ordinary name, not a step
// upwards.
TEST_F(FolderColour, ARelativePathIsTakenFromTheCurrentFolder) {
    ASSERT_TRUE(fs::equivalent(".", base_));
    Folder("...QC");
    SetPath(*form, kQcDest, "...QC");
    SetPath(*form, kQcReportDest, "...QC/");
    SetPath(*form, kImageDest, "...ImageDest");
    Tick();
    EXPECT_EQ(ColourOf(*form, kQcDest), kGreen);
    EXPECT_EQ(ColourOf(*form, kQcReportDest), kGreen);
    EXPECT_EQ(ColourOf(*form, kImageDest), kRed);
    // From anywhere else the same texts name other folders.
    const testsupport::ScopedCwd elsewhere(Folder("elsewhere"));
    Tick();
    EXPECT_EQ(ColourOf(*form, kQcDest), kRed);
    EXPECT_EQ(ColourOf(*form, kQcReportDest), kRed);
}

// Runs `body` in a child whose root folder is the test's folder, so that an empty path probes
// a root of the test's own and leaves the real one alone.
std::string RunInOwnRoot(const fs::path& root, const std::function<std::string()>& body) {
    testsupport::ChildSetup setup;
    setup.root = root;
    const testsupport::ChildOutcome outcome = testsupport::RunInChild(setup, body);
    // Joins the skip reason and the report. The callers expect the result to be empty.
    return outcome.skipped + outcome.report;
}

class EmptyPath : public FolderChecksTest {
protected:
    void SetUp() override {
        FolderChecksTest::SetUp();
        // Changing root and mounting a tmpfs both need an effective user id of 0.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to give the tick a root folder or a disk of its own";
    }

    // What the checks in the child found wrong.
    static void Expect(std::ostringstream& out, const char* what, TColor actual, TColor expected) {
        if (actual != expected)
            out << what << ": 0x" << std::hex << actual << " instead of 0x" << expected << '\n';
    }
};

TEST_F(EmptyPath, KeepsItsColourWhereTheRootTakesTheProbe) {
    SetPath(*form, kClientIp, "");         // design green
    SetPath(*form, kQcDest, "");           // design window colour
    SetPath(*form, Row(1), "");            // never coloured
    SetPath(*form, kImageDest, "/green");  // green, then cleared
    Folder("green");

    // Inside the child, "/" is base_, so "/green" is the folder made above and "/chk.tmp" lies in
    // base_.
    const std::string report = RunInOwnRoot(base_, [this] {
        std::ostringstream out;
        Tick();
        Expect(out, "ImageDest before", ColourOf(*form, kImageDest), kGreen);
        SetPath(*form, kImageDest, "");
        Tick();
        Expect(out, "Client_IP", ColourOf(*form, kClientIp), kGreen);
        Expect(out, "QCDest", ColourOf(*form, kQcDest), clWindow);
        Expect(out, "row 1", ColourOf(*form, Row(1)), clNone);
        // With the path emptied, a root that takes the probe leaves the earlier green in place.
        Expect(out, "ImageDest", ColourOf(*form, kImageDest), kGreen);
        if (fs::exists(fs::symlink_status("/chk.tmp"))) out << "/chk.tmp left behind\n";
        return out.str();
    });
    EXPECT_EQ(report, "");
    // The earlier probes in "green" left no file behind.
    EXPECT_TRUE(fs::is_empty(base_ / "green"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(base_ / "chk.tmp")));
}

// A directory named "chk.tmp" at the root makes an empty path red. A non-empty path to a folder
// with an existing "chk.tmp" turns yellow instead.
TEST_F(EmptyPath, IsRedWhereTheRootRefusesTheProbe) {
    Folder("chk.tmp");
    SetPath(*form, kClientIp, "");
    SetPath(*form, Row(1), "");
    const std::string report = RunInOwnRoot(base_, [this] {
        std::ostringstream out;
        Tick();
        Expect(out, "Client_IP", ColourOf(*form, kClientIp), kRed);
        Expect(out, "row 1", ColourOf(*form, Row(1)), kRed);
        return out.str();
    });
    EXPECT_EQ(report, "");
    EXPECT_TRUE(fs::is_directory(base_ / "chk.tmp"));
}

// The root of the current drive, on this system: the mount point of the file system that holds
// the current directory, however deep that directory lies, and never "/" above it.
TEST_F(EmptyPath, ProbesTheRootOfTheFileSystemThatHoldsTheCurrentFolder) {
    const fs::path disk = Folder("disk");
    SetPath(*form, kClientIp, "");
    testsupport::ChildSetup setup;
    setup.tmpfs = disk;
    setup.tmpfsOptions = "size=64k";
    setup.cwd = disk;
    // The child's current folder lies on a tmpfs mounted at `disk`, and it goes two levels deeper
    // before the tick.
    const testsupport::ChildOutcome outcome = testsupport::RunInChild(setup, [&] {
        std::ostringstream out;
        fs::create_directories("work/deeper");
        fs::current_path("work/deeper");
        std::vector<std::string> probes;
        // Records each open of a "chk.tmp" outside the test's folder, which the empty Client_IP
        // path is the only one to make.
        const testsupport::ScopedFaults seam([&](std::string_view call, const std::string& name) {
            // Every other path names a missing folder.
            if (call == "open" && name.ends_with("chk.tmp") && !name.starts_with(base_.string()))
                probes.push_back(name);
            return 0;
        });
        Tick();
        Expect(out, "Client_IP, root accepts", ColourOf(*form, kClientIp), kGreen);
        for (const std::string& probe : probes)
            if (!fs::equivalent(fs::path(probe).parent_path(), disk))
                out << "probe " << probe << " outside the disk's root\n";
        if (probes.empty()) out << "no probe\n";
        // A directory in the probe's place makes the root refuse the probe, which turns the empty
        // path red.
        fs::create_directory(disk / "chk.tmp");
        Tick();
        Expect(out, "Client_IP, root refuses", ColourOf(*form, kClientIp), kRed);
        // rtl::DirectoryExists must call ".." a folder and "" not one, so the empty path is
        // handled on its own.
        if (!rtl::DirectoryExists("..") || rtl::DirectoryExists(""))
            out << "an empty path names a folder\n";
        return out.str();
    });
    if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
    EXPECT_EQ(outcome.report, "");
}

// A user who may create files at the root of the working disk gets "Validez" in Standalone
// mode; "/" itself refuses every user but root.
TEST_F(EmptyPath, ForAUserFollowsWhatTheRootOfTheWorkingDiskAllows) {
    struct Case {
        const char* mode;
        TColor expected;
    };
    // The mount mode sets the permissions of the tmpfs root. 1777 lets any user create files there
    // and 0755 does not.
    const Case cases[] = {{"mode=1777", kGreen}, {"mode=0755", kRed}};
    const fs::path disk = Folder("disk");
    fs::permissions(base_, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetPath(*form, kClientIp, "");
        // Starts green, so the 0755 case shows the tick changing it, and the 1777 case shows it
        // left as it was.
        form->Client_IP.SetColor(kGreen);
        testsupport::ChildSetup setup;
        setup.tmpfs = disk;
        setup.tmpfsOptions = std::string("size=64k,") + c.mode;
        setup.cwd = disk;
        setup.unprivileged = true;
        const testsupport::ChildOutcome outcome = testsupport::RunInChild(setup, [&] {
            std::ostringstream out;
            // The child must have dropped root, or the 0755 case would pass for the wrong reason.
            if (::geteuid() == 0) out << "still root\n";
            Tick();
            Expect(out, "Client_IP", ColourOf(*form, kClientIp), c.expected);
            return out.str();
        });
        if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
        EXPECT_EQ(outcome.report, "");
    }
}

TEST_F(EmptyPath, StandaloneAddressPassesTheGateOnlyWhileTheRootTakesTheProbe) {
    for (const bool rootRefuses : {false, true}) {
        SCOPED_TRACE(rootRefuses ? "root refuses" : "root accepts");
        std::error_code ignored;
        fs::remove_all(base_ / "chk.tmp", ignored);
        if (rootRefuses) std::ofstream(base_ / "chk.tmp") << "";

        // A fresh form for each case, so nothing from the previous iteration carries over.
        form = std::make_unique<TForm1>();
        for (size_t i = 1; i < kTargets.size(); ++i) {
            Folder(FolderName(i));
            // Targets 1 to 12 name folders "/fN", which exist inside the child's root, so only
            // Client_IP can hold the gate back.
            SetPath(*form, kTargets[i], (fs::path("/") / FolderName(i)).string());
        }
        form->Client_IP.SetColor(kRed);
        // LoadItemIndex does not run the handler and SetItemIndex does, as ModeChoice shows. The
        // user's pick of Standalone therefore paints Client_IP green before the tick.
        form->RadioGroup1.LoadItemIndex(1);
        form->RadioGroup1.SetItemIndex(0);  // the user picks Standalone
        SetPath(*form, kClientIp, "");
        n_instr = 3;
        OK = rootRefuses;  // the opposite of what the tick must decide

        const std::string report = RunInOwnRoot(base_, [this, rootRefuses] {
            std::ostringstream out;
            Tick();
            // A root that refuses the probe overrides the green from the mode handler.
            Expect(out, "Client_IP", ColourOf(*form, kClientIp), rootRefuses ? kRed : kGreen);
            if (OK == rootRefuses) out << "OK is " << OK << '\n';
            if (form->Button3.Visible() != OK) out << "Button3 does not follow OK\n";
            return out.str();
        });
        EXPECT_EQ(report, "");
    }
}

class ValidationGate : public FolderChecksTest {};

TEST_F(ValidationGate, OpensExactlyWhenTheRequiredFieldsAreGreen) {
    struct Case {
        int count;
        std::vector<Target> red;
        bool okBefore;
        bool expected;
    };
    // Each case lists its count, the targets made red, OK before the tick, and the expected
    // verdict. For example, {2, {Row(2)}, true, false}: two instruments require rows 1 and 2, so a
    // red row 2 closes the gate. Client_IP, Dest_Ostrevan, QCDest, QCReportDest, ImageDest and
    // rows 1 to n_instr are required. ResizedImageDest_Edit and InfoToLis_Edit are not.
    const std::vector<Case> cases = {
        {1, {}, false, true},
        {1, {Row(2)}, false, true},  // only row 1 counts for one instrument
        {1, {Row(2), Row(3), Row(4), Row(5), Row(6)}, false, true},
        {1, {Row(1)}, true, false},
        {2, {Row(2)}, true, false},
        {2, {Row(3), Row(4), Row(5), Row(6)}, false, true},
        {3, {Row(4), Row(5), Row(6)}, false, true},
        {3, {Row(3)}, true, false},
        {1, {kImageDest}, true, false},
        {2, {kQcDest}, true, false},
        {3, {kQcReportDest}, true, false},
        {1, {kDestOstrevan}, true, false},
        {2, {kClientIp}, true, false},
        {1, {kResized, kInfoToLis}, false, true},
        {3, {kResized, kInfoToLis}, false, true},
        // Any other count leaves the last verdict standing, both ways.
        {0, {}, false, false},
        {0, {kImageDest, Row(1)}, true, true},
        {4, {}, false, false},
        {5, {}, false, false},
        {5, {kClientIp, Row(1)}, true, true},
        {10, {kQcDest}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << ", " << c.red.size()
                                        << " red, OK before " << c.okBefore);
        AllGreenFolders();
        for (const Target& t : c.red) SetPath(*form, t, Missing("gone"));
        n_instr = c.count;
        OK = c.okBefore;
        // Set opposite to the expected state, so the tick itself must set both.
        form->Label5.SetVisible(!c.expected);
        form->Button3.SetVisible(!c.expected);
        Tick();
        // Confirms each case's premise, that the targets it meant to make red really are red.
        for (const Target& t : c.red) ASSERT_EQ(ColourOf(*form, t), kRed) << Describe(t);
        EXPECT_EQ(OK, c.expected);
        EXPECT_EQ(form->Label5.Visible(), c.expected);
        EXPECT_EQ(form->Button3.Visible(), c.expected);
    }
}

TEST_F(ValidationGate, YellowHoldsItBack) {
    AllGreenFolders();
    // A leftover "chk.tmp" in f10, ImageDest's folder, makes it yellow, and yellow counts as not
    // green.
    std::ofstream(base_ / "f10" / "chk.tmp") << "";  // ImageDest's folder
    n_instr = 1;
    Tick();
    EXPECT_EQ(ColourOf(*form, kImageDest), kYellow);
    EXPECT_FALSE(OK);
}

TEST_F(ValidationGate, GlimsFoldersNeverCountWhetherTickedOrNot) {
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "Glims ticked" : "Glims not ticked");
        AllGreenFolders();
        SetPath(*form, kResized, Missing("no-resized"));
        SetPath(*form, kInfoToLis, Missing("no-info"));
        // CheckBox1 makes no difference: both Glims paths stay red and OK still opens.
        form->CheckBox1.SetChecked(ticked);
        n_instr = 2;
        OK = false;
        Tick();
        EXPECT_EQ(ColourOf(*form, kResized), kRed);
        EXPECT_EQ(ColourOf(*form, kInfoToLis), kRed);
        EXPECT_TRUE(OK);
    }
}

TEST_F(ValidationGate, EveryTickSetsTheVisibilityEvenWhenNothingChanged) {
    AllGreenFolders();
    n_instr = 1;
    Tick();
    ASSERT_TRUE(OK);
    // Choosing a count hides both; the next tick brings them back.
    form->Label5.SetVisible(false);
    form->Button3.SetVisible(false);
    Tick();
    EXPECT_TRUE(form->Label5.Visible());
    EXPECT_TRUE(form->Button3.Visible());

    // Count 0 leaves the false verdict standing, and the tick still sets both controls from it.
    n_instr = 0;
    OK = false;
    form->Label5.SetVisible(true);
    form->Button3.SetVisible(true);
    Tick();
    EXPECT_FALSE(form->Label5.Visible());
    EXPECT_FALSE(form->Button3.Visible());
}

class ModeChoice : public FolderChecksTest {};

TEST_F(ModeChoice, ClientServerShowsTheAddressAndStandaloneTurnsItGreenAndHidesIt) {
    struct Case {
        int index;
        bool visible;
        TColor colour;
    };
    // Index 1 shows the field and keeps its colour. Index 0 and the no-selection index -1 hide it
    // and paint it green.
    const Case cases[] = {{1, true, kRed}, {0, false, kGreen}, {-1, false, kGreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index);
        form->Client_IP.SetText("10.0.0.7");
        form->Client_IP.SetColor(kRed);
        form->Client_IP.SetVisible(!c.visible);
        // LoadItemIndex runs no handler, so the handler is called here directly.
        form->RadioGroup1.LoadItemIndex(c.index);
        form->RadioGroup1Click(&form->RadioGroup1);
        EXPECT_EQ(form->Client_IP.Visible(), c.visible);
        EXPECT_EQ(form->Client_IP.Color(), c.colour);
        EXPECT_EQ(form->Client_IP.Text(), "10.0.0.7");
    }
}

TEST_F(ModeChoice, ThePickedModeRunsTheHandler) {
    form->Client_IP.SetText("10.0.0.7");
    form->Client_IP.SetColor(kRed);
    // SetItemIndex runs the handler by itself, with no explicit call needed.
    form->RadioGroup1.SetItemIndex(1);
    EXPECT_TRUE(form->Client_IP.Visible());
    EXPECT_EQ(form->Client_IP.Color(), kRed);
    form->RadioGroup1.SetItemIndex(0);
    EXPECT_FALSE(form->Client_IP.Visible());
    EXPECT_EQ(form->Client_IP.Color(), kGreen);
    // The next tick tests the kept text like any other path.
    Tick();
    // The kept text names no folder, so the tick paints it red again.
    EXPECT_EQ(form->Client_IP.Color(), kRed);
}

}  // namespace
