#include "rtl/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "rtl/Exceptions.h"
#include "support/FileTestTools.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

std::span<const std::byte> AsBytes(std::string_view text) {
    return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

struct RenameWay {
    const char* name;
    bool (*rename)(const std::string&, const std::string&);
};

// The fallbacks are run directly too: the file systems the tests run on support renameat2.
class Renames : public testing::TestWithParam<RenameWay> {
protected:
    TempCurrentDir cwd_;
    bool Rename(const std::string& from, const std::string& to) {
        return GetParam().rename(from, to);
    }
};

INSTANTIATE_TEST_SUITE_P(BothWays, Renames,
                         testing::Values(RenameWay{"NoReplace", rtl::RenameNoReplace},
                                         RenameWay{"ByLink", rtl::RenameByLink},
                                         RenameWay{"IfFree", rtl::RenameIfFree}),
                         [](const testing::TestParamInfo<RenameWay>& way) {
                             return std::string(way.param.name);
                         });

TEST_P(Renames, MovesTheFileItselfUnderTheNewName) {
    const std::string bytes("old\r\n\xE9\0\x80", 8);
    TempCurrentDir::Write("config.ini", bytes);
    ::chmod("config.ini", 0640);
    ASSERT_TRUE(Rename("config.ini", "config_20260203090507.txt"));
    EXPECT_EQ(FolderNames(), (Names{"config_20260203090507.txt"}));
    EXPECT_EQ(TempCurrentDir::Read("config_20260203090507.txt"), bytes);
    EXPECT_EQ(fs::status("config_20260203090507.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_P(Renames, NeverReplacesWhatBearsTheNewName) {
    TempCurrentDir::Write("config.ini", "new");
    TempCurrentDir::Write("backup.txt", "older");
    fs::create_directory("folder");
    fs::create_symlink("nowhere", "dangling");
    for (const char* taken : {"backup.txt", "folder", "dangling"}) {
        errno = 0;
        EXPECT_FALSE(Rename("config.ini", taken)) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    EXPECT_EQ(FolderNames(), (Names{"backup.txt", "config.ini", "dangling", "folder"}));
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "new");
    EXPECT_EQ(TempCurrentDir::Read("backup.txt"), "older");
    EXPECT_TRUE(fs::is_empty("folder"));
    EXPECT_EQ(fs::read_symlink("dangling"), "nowhere");
}

TEST_P(Renames, MissingSourceFails) {
    errno = 0;
    EXPECT_FALSE(Rename("config.ini", "backup.txt"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(FolderNames().empty());
}

class WriteNewFile : public testing::Test {
protected:
    TempCurrentDir cwd_;
};

TEST_F(WriteNewFile, HoldsExactlyTheBytes) {
    std::string large(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
    const std::string cases[] = {"", std::string("a\r\n\0\xFF", 5), large};
    for (const auto& bytes : cases) {
        rtl::WriteNewFile("config.ini", AsBytes(bytes));
        EXPECT_EQ(FolderNames(), (Names{"config.ini"})) << bytes.size();
        EXPECT_EQ(TempCurrentDir::Read("config.ini"), bytes) << bytes.size();
        fs::remove("config.ini");
    }
}

TEST_F(WriteNewFile, GetsTheUsualPermissionsOfANewFile) {
    mode_t previous = ::umask(022);
    rtl::WriteNewFile("config.ini", AsBytes("x"));
    ::umask(previous);
    EXPECT_EQ(fs::status("config.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST_F(WriteNewFile, WritesIntoTheFolderOfTheName) {
    fs::create_directory("sub");
    rtl::WriteNewFile("sub/config.ini", AsBytes("x"));
    EXPECT_EQ(FolderNames(), (Names{"sub"}));
    EXPECT_EQ(FolderNames("sub"), (Names{"config.ini"}));
    EXPECT_EQ(TempCurrentDir::Read("sub/config.ini"), "x");
}

TEST_F(WriteNewFile, LeavesWhatAlreadyBearsTheNameAndNoTemporaryFile) {
    TempCurrentDir::Write("file", "previous");
    fs::create_directory("folder");
    TempCurrentDir::Write("folder/inside", "kept");
    fs::create_symlink("target", "dangling");
    for (const char* taken : {"file", "folder", "dangling"})
        EXPECT_THROW(rtl::WriteNewFile(taken, AsBytes("new")), rtl::Exception) << taken;
    EXPECT_EQ(FolderNames(), (Names{"dangling", "file", "folder"}));
    EXPECT_EQ(TempCurrentDir::Read("file"), "previous");
    EXPECT_EQ(FolderNames("folder"), (Names{"inside"}));
    EXPECT_EQ(fs::read_symlink("dangling"), "target");
}

TEST_F(WriteNewFile, AFailedWriteLeavesNothingBehind) {
    {
        ScopedFileSizeLimit limit(4096);
        EXPECT_THROW(rtl::WriteNewFile("config.ini", AsBytes(std::string(10000, 'x'))),
                     rtl::Exception);
    }
    EXPECT_TRUE(FolderNames().empty());
}

TEST(WriteNewFileWhereNothingCanBeCreated, RaisesAndLeavesNothing) {
    ScopedCwd cwd("/proc");
    EXPECT_THROW(rtl::WriteNewFile("config.ini", AsBytes("x")), rtl::Exception);
    EXPECT_FALSE(fs::exists("config.ini"));
    for (const auto& name : FolderNames())
        EXPECT_EQ(name.find("config.ini"), std::string::npos) << name;
}

TEST_F(WriteNewFile, EveryFailedStepRaisesAndLeavesNothingBehind) {
    struct Case {
        const char* call;
        int err;
    };
    const Case cases[] = {{"open", ENOSPC},  {"open", EDQUOT},      {"write", ENOSPC},
                          {"write", EDQUOT}, {"write", EIO},        {"fsync", EIO},
                          {"fsync", ENOSPC}, {"renameat2", EACCES}, {"renameat2", EIO}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.call << " fails with " << std::strerror(c.err));
        ScopedFaults faults([&](std::string_view call, const std::string& name) {
            return call == c.call && IsTemporaryName(name) ? c.err : 0;
        });
        EXPECT_THROW(rtl::WriteNewFile("config.ini", AsBytes("[Main]\r\n")), rtl::Exception);
        EXPECT_TRUE(FolderNames().empty());
    }
}

// A mount that offers neither renameat2's RENAME_NOREPLACE nor hard links, as some network and
// FUSE file systems do, with the errors by which such mounts say so.
struct Refusals {
    int rename;
    int link;
};

class WithoutNoReplaceMoves : public testing::TestWithParam<Refusals> {
protected:
    TempCurrentDir cwd_;
    ScopedFaults faults_{[](std::string_view call, const std::string&) {
        if (call == "renameat2") return GetParam().rename;
        if (call == "link") return GetParam().link;
        return 0;
    }};
};

INSTANTIATE_TEST_SUITE_P(Mounts, WithoutNoReplaceMoves,
                         testing::Values(Refusals{EINVAL, EPERM}, Refusals{ENOSYS, ENOSYS},
                                         Refusals{EOPNOTSUPP, EOPNOTSUPP}),
                         [](const testing::TestParamInfo<Refusals>& refusals) {
                             return std::string(::strerrorname_np(refusals.param.rename)) + "_" +
                                    ::strerrorname_np(refusals.param.link);
                         });

TEST_P(WithoutNoReplaceMoves, RenameStillMovesButOnlyToAFreeName) {
    TempCurrentDir::Write("config.ini", "previous");
    ASSERT_TRUE(rtl::RenameNoReplace("config.ini", "config_20260203090507.txt"));
    EXPECT_EQ(FolderNames(), (Names{"config_20260203090507.txt"}));
    EXPECT_EQ(TempCurrentDir::Read("config_20260203090507.txt"), "previous");

    TempCurrentDir::Write("config.ini", "newer");
    fs::create_directory("folder");
    fs::create_symlink("nowhere", "dangling");
    for (const char* taken : {"config_20260203090507.txt", "folder", "dangling"}) {
        errno = 0;
        EXPECT_FALSE(rtl::RenameNoReplace("config.ini", taken)) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "newer");
    EXPECT_EQ(TempCurrentDir::Read("config_20260203090507.txt"), "previous");
    EXPECT_TRUE(fs::is_empty("folder"));
    EXPECT_EQ(fs::read_symlink("dangling"), "nowhere");
}

TEST_P(WithoutNoReplaceMoves, ANewFileIsCreatedExclusivelyUnderItsOwnName) {
    const std::string bytes("[Main]\r\n\xE9\0", 10);
    rtl::WriteNewFile("config.ini", AsBytes(bytes));
    EXPECT_EQ(FolderNames(), (Names{"config.ini"}));
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), bytes);

    fs::rename("config.ini", "file");
    fs::create_directory("folder");
    fs::create_symlink("target", "dangling");
    for (const char* taken : {"file", "folder", "dangling"})
        EXPECT_THROW(rtl::WriteNewFile(taken, AsBytes("new")), rtl::Exception) << taken;
    EXPECT_EQ(FolderNames(), (Names{"dangling", "file", "folder"}));
    EXPECT_EQ(TempCurrentDir::Read("file"), bytes);
    EXPECT_FALSE(fs::exists(fs::symlink_status("target")));
}

TEST_P(WithoutNoReplaceMoves, AFailedWriteUnderTheOwnNameLeavesNothing) {
    for (const char* step : {"write", "fsync"}) {
        ScopedFaults faults([&](std::string_view call, const std::string& name) {
            if (call == "renameat2") return GetParam().rename;
            if (call == "link") return GetParam().link;
            return call == step && name == "config.ini" ? ENOSPC : 0;
        });
        EXPECT_THROW(rtl::WriteNewFile("config.ini", AsBytes("[Main]\r\n")), rtl::Exception)
            << step;
        EXPECT_TRUE(FolderNames().empty()) << step;
    }
}

// Linked under the new name, but the old name cannot be removed: the new link goes again, so
// the move is undone rather than left half made.
TEST(RenameByLinkHalfDone, LeavesBothNamesAsTheyWere) {
    TempCurrentDir cwd;
    TempCurrentDir::Write("config.ini", "previous");
    ScopedFaults faults([](std::string_view call, const std::string& name) {
        if (call == "renameat2") return EINVAL;
        return call == "unlink" && name == "config.ini" ? EBUSY : 0;
    });
    errno = 0;
    EXPECT_FALSE(rtl::RenameNoReplace("config.ini", "backup.txt"));
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(FolderNames(), (Names{"config.ini"}));
    EXPECT_EQ(TempCurrentDir::Read("config.ini"), "previous");
}

// A move that the file system refuses for this one file says nothing about what it offers:
// there is no second try by a way that could replace.
TEST(NoReplaceMoveRefused, IsNoReasonForAFallback) {
    TempCurrentDir cwd;
    TempCurrentDir::Write("config.ini", "previous");
    Names calls;
    ScopedFaults faults([&](std::string_view call, const std::string&) {
        calls.emplace_back(call);
        return call == "renameat2" ? EACCES : 0;
    });
    EXPECT_FALSE(rtl::RenameNoReplace("config.ini", "backup.txt"));
    EXPECT_THROW(rtl::WriteNewFile("new.ini", AsBytes("x")), rtl::Exception);
    EXPECT_EQ(FolderNames(), (Names{"config.ini"}));
    for (const auto& call : calls) {
        EXPECT_NE(call, "link");
        EXPECT_NE(call, "rename");
    }
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "open"), 1);  // the temporary file only
}

}  // namespace
