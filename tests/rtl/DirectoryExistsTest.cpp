#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "rtl/FileSystem.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class DirectoryExists : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(base_ / "dir");
        std::ofstream(base_ / "file") << "x";
        fs::create_directory_symlink(base_ / "dir", base_ / "link-to-dir");
        fs::create_symlink(base_ / "file", base_ / "link-to-file");
        fs::create_symlink(base_ / "nowhere", base_ / "dangling");
        fs::create_symlink(base_ / "loop-b", base_ / "loop-a");
        fs::create_symlink(base_ / "loop-a", base_ / "loop-b");
    }
    void TearDown() override {
        // Lets a caller without root's rights remove the folder.
        std::error_code ignored;
        fs::permissions(base_ / "locked", fs::perms::owner_all, ignored);
    }

    std::string At(const std::string& relative) const { return (base_ / relative).string(); }

    TempCurrentDir dir_;
    const fs::path base_ = dir_.Path();
};

TEST_F(DirectoryExists, AnswersByWhatTheNameLeadsTo) {
    struct Case {
        std::string name;
        bool expected;
    };
    const Case cases[] = {
        {At("dir"), true},
        {At("dir/"), true},
        {At("dir/../dir"), true},
        {At("link-to-dir"), true},
        {At("link-to-dir/"), true},
        {At("file"), false},
        {At("file/"), false},     // ENOTDIR
        {At("file/sub"), false},  // ENOTDIR
        {At("link-to-file"), false},
        {At("dangling"), false},
        {At("loop-a"), false},  // ELOOP
        {At("missing"), false},
        {At("missing/sub"), false},
        {At(std::string(NAME_MAX + 1, 'n')), false},       // ENAMETOOLONG, one part
        {At("dir/" + std::string(PATH_MAX, '/')), false},  // ENAMETOOLONG, whole path
        {"", false},
        {At("dir") + std::string(1, '\0') + "x", false},  // a NUL cannot stand in a name
        {At("file") + std::string(1, '\0'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(rtl::DirectoryExists(c.name), c.expected) << c.name;
}

// Root passes every permission check, so the question goes to a child that gave up its
// privileges: 1 or 0, the answer; 2, the privileges could not be dropped; -1, the child failed.
int AskWithoutPrivileges(const std::string& name) {
    testsupport::ChildSetup unprivileged;
    unprivileged.unprivileged = true;
    const testsupport::ChildOutcome outcome = testsupport::RunInChild(
        unprivileged, [&] { return std::string(rtl::DirectoryExists(name) ? "1" : "0"); });
    if (!outcome.skipped.empty()) return 2;
    return outcome.report == "1" ? 1 : outcome.report == "0" ? 0 : -1;
}

TEST_F(DirectoryExists, ANameThatCannotBeSearchedCountsAsAFolder) {
    fs::create_directories(base_ / "locked" / "inner");
    ASSERT_EQ(::chmod(base_.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(At("locked").c_str(), 0), 0);

    // EACCES: something may stand there, whatever it is.
    EXPECT_EQ(AskWithoutPrivileges(At("locked/inner")), 1);
    EXPECT_EQ(AskWithoutPrivileges(At("locked/missing")), 1);
    // The locked folder itself can still be looked at.
    EXPECT_EQ(AskWithoutPrivileges(At("locked")), 1);
    EXPECT_EQ(AskWithoutPrivileges(At("missing")), 0);
}

}  // namespace
