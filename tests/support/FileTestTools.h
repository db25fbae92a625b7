#pragma once
// What file tests need beyond a temporary current directory: another current directory, the
// listing of a folder, and a write that fails even for root.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "rtl/SystemCalls.h"

namespace testsupport {

using Names = std::vector<std::string>;

// Makes `folder` the current directory until destroyed, then restores the previous one.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~ScopedCwd() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path previous_;
};

// Names in the folder, sorted.
inline Names FolderNames(const std::filesystem::path& folder = ".") {
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Files of this process cannot grow beyond `bytes` while it lives: a write past the limit fails
// with EFBIG, which no permission (not even root's) overrides.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        ::signal(SIGXFSZ, previousHandler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit previous_{};
    sighandler_t previousHandler_;
};

// Hands every file-system call of the tool's own code to `fault` first while it lives (see
// rtl::sys::SetFaultFunc): 0 lets the call run, an errno makes it fail with that error.
class ScopedFaults {
public:
    explicit ScopedFaults(rtl::sys::FaultFunc fault) { rtl::sys::SetFaultFunc(std::move(fault)); }
    ~ScopedFaults() { rtl::sys::SetFaultFunc({}); }
    ScopedFaults(const ScopedFaults&) = delete;
    ScopedFaults& operator=(const ScopedFaults&) = delete;
};

// Names the tool's own temporary files bear: the target's name behind a dot.
inline bool IsTemporaryName(std::string_view name) {
    return name.find("/.") != std::string_view::npos || name.starts_with(".");
}

}  // namespace testsupport
