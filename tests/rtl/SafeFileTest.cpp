#include "rtl/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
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

// The fallback is run directly too: the file systems the tests run on support renameat2.
class Renames : public testing::TestWithParam<RenameWay> {
protected:
    TempCurrentDir cwd_;
    bool Rename(const std::string& from, const std::string& to) {
        return GetParam().rename(from, to);
    }
};

INSTANTIATE_TEST_SUITE_P(BothWays, Renames,
                         testing::Values(RenameWay{"NoReplace", rtl::RenameNoReplace},
                                         RenameWay{"ByLink", rtl::RenameByLink}),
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

}  // namespace
