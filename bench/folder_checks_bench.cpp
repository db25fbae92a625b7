// One tick over 13 existing local folders against the file-system calls it cannot do without:
// three lookups and two probes per folder, each probe a creation, a comparison of the file with
// its name, and a removal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "form/Unit1.h"
#include "rtl/FileSystem.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kPaths = 13;

class Folders {
public:
    Folders() {
        std::string pattern = (fs::temp_directory_path() / "orvanta-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        base_ = pattern;
        for (size_t i = 0; i < kPaths; ++i) {
            fs::path folder = base_ / "f";
            folder += std::to_string(i);
            paths[i] = folder.string();
            fs::create_directory(paths[i]);
        }
    }
    ~Folders() {
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;

    // A probe left behind would turn the next tick yellow; count them after the loop.
    bool AnyLeftBehind() const {
        for (const std::string& p : paths)
            if (!fs::is_empty(p)) return true;
        return false;
    }

    std::array<std::string, kPaths> paths;

private:
    fs::path base_;
};

void BM_Tick(benchmark::State& state) {
    Folders folders;
    Unit1Initialization();
    TForm1 form;
    TAdvEdit* edits[] = {&form.Client_IP,     &form.Dest_Ostrevan, &form.QCDest,
                         &form.QCReportDest,  &form.ImageDest,     &form.ResizedImageDest_Edit,
                         &form.InfoToLis_Edit};
    size_t next = 0;
    for (TAdvEdit* edit : edits) edit->SetText(folders.paths[next++]);
    for (int row = 1; row <= 6; ++row) form.Com_Grid.SetCells(1, row, folders.paths[next++]);
    n_instr = 3;

    for (auto _ : state) form.Timer1Timer(&form.Timer1);

    if (!OK || form.ImageDest.Color() != clLime) state.SkipWithError("a folder was not green");
    if (folders.AnyLeftBehind()) state.SkipWithError("chk.tmp left behind");
    Unit1Initialization();
}

void BM_BareCalls(benchmark::State& state) {
    Folders folders;
    std::array<std::string, kPaths> probes;
    for (size_t i = 0; i < kPaths; ++i) probes[i] = folders.paths[i] + "/chk.tmp";

    for (auto _ : state) {
        for (size_t i = 0; i < kPaths; ++i) {
            struct stat st {};
            for (int test = 0; test < 3; ++test)
                benchmark::DoNotOptimize(::stat(folders.paths[i].c_str(), &st));
            for (int probe = 0; probe < 2; ++probe) {
                const int fd = ::open(probes[i].c_str(),
                                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (fd < 0) continue;
                // Removed only while the name still leads to the file just created.
                struct stat ours {};
                struct stat named {};
                if (::fstat(fd, &ours) == 0 && ::lstat(probes[i].c_str(), &named) == 0 &&
                    ours.st_ino == named.st_ino && ours.st_dev == named.st_dev)
                    ::unlink(probes[i].c_str());
                ::close(fd);
            }
        }
    }

    if (folders.AnyLeftBehind()) state.SkipWithError("chk.tmp left behind");
}

// What an empty address (Standalone mode) adds to its probe on every tick: finding the root of
// the file system that holds the current directory, from a folder some levels deep.
void BM_RootOfCurrentFileSystem(benchmark::State& state) {
    Folders folders;
    const fs::path previous = fs::current_path();
    fs::path deep = folders.paths[0];
    for (int level = 0; level < 6; ++level) deep /= "d";
    fs::create_directories(deep);
    fs::current_path(deep);

    for (auto _ : state) benchmark::DoNotOptimize(rtl::RootOfCurrentFileSystem());

    fs::current_path(previous);
}

// The two are compared in one run on a machine that others share: repeated and interleaved,
// load that comes and goes weighs on both alike.
BENCHMARK(BM_Tick)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareCalls)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_RootOfCurrentFileSystem)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);  // a later flag of the caller still wins
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
