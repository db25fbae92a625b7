// The BIFF8 reader against FreeXL on the same generated files of 100,000 and 1,000,000 text
// cells. Each read runs in a child process of its own, so that its wall time covers the whole
// import and its maximum resident size is the peak memory of that reader alone; the two
// readers alternate and the medians are compared.
#include <benchmark/benchmark.h>
#include <freexl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "workbook/Workbook.h"

namespace {

constexpr const char* kChildOurs = "--read-with-orvanta";
constexpr const char* kChildFreeXl = "--read-with-freexl";

// Both children walk every cell's text, as the import does, and fail when they find none.
int ReadWithOrvanta(const char* path) {
    try {
        const wb::Workbook book = wb::ReadWorkbook(rtl::ReadWholeFile(path));
        size_t bytes = 0;
        for (const wb::CellText& cell : book.active.cells) bytes += cell.text.size();
        return bytes > 0 ? 0 : 1;
    } catch (const rtl::Exception&) {
        return 2;
    }
}

int ReadWithFreeXl(const char* path) {
    const void* handle = nullptr;
    if (freexl_open(path, &handle) != FREEXL_OK) return 2;
    unsigned rows = 0;
    unsigned short cols = 0;
    size_t bytes = 0;
    if (freexl_select_active_worksheet(handle, 0) == FREEXL_OK &&
        freexl_worksheet_dimensions(handle, &rows, &cols) == FREEXL_OK) {
        for (unsigned r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) continue;
                if (value.type == FREEXL_CELL_TEXT || value.type == FREEXL_CELL_SST_TEXT)
                    bytes += std::strlen(value.value.text_value);
            }
        }
    }
    freexl_close(handle);
    return bytes > 0 ? 0 : 1;
}

struct ChildRun {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

ChildRun RunChild(const char* mode, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "/proc/self/exe", mode, path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ChildRun run;
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void CompareWithFreeXl(benchmark::State& state, const std::string& name) {
    const std::string path = bench::BenchFile(name);
    if (path.empty()) {
        state.SkipWithError(("cannot generate " + name).c_str());
        return;
    }
    std::vector<double> ours, theirs, oursPeak, theirsPeak;
    bool oursFirst = true;
    for (auto _ : state) {
        ChildRun o, f;
        if (oursFirst) {
            o = RunChild(kChildOurs, path);
            f = RunChild(kChildFreeXl, path);
        } else {
            f = RunChild(kChildFreeXl, path);
            o = RunChild(kChildOurs, path);
        }
        oursFirst = !oursFirst;
        if (!o.ok || !f.ok) {
            state.SkipWithError(!o.ok ? "our reader failed" : "FreeXL failed");
            return;
        }
        state.SetIterationTime(o.seconds);
        ours.push_back(o.seconds);
        theirs.push_back(f.seconds);
        oursPeak.push_back(o.peakMiB);
        theirsPeak.push_back(f.peakMiB);
    }
    state.counters["orvanta_s"] = Median(ours);
    state.counters["freexl_s"] = Median(theirs);
    state.counters["time_ratio"] = Median(ours) / Median(theirs);
    state.counters["orvanta_MiB"] = Median(oursPeak);
    state.counters["freexl_MiB"] = Median(theirsPeak);
    state.counters["memory_ratio"] = Median(oursPeak) / Median(theirsPeak);
}

void BM_Biff8VsFreeXl100kTextCells(benchmark::State& state) {
    CompareWithFreeXl(state, "text-100k.xls");
}
void BM_Biff8VsFreeXl1mTextCells(benchmark::State& state) {
    CompareWithFreeXl(state, "text-1m.xls");
}

BENCHMARK(BM_Biff8VsFreeXl100kTextCells)
    ->UseManualTime()
    ->Iterations(21)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Biff8VsFreeXl1mTextCells)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kChildOurs) == 0) return ReadWithOrvanta(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], kChildFreeXl) == 0) return ReadWithFreeXl(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
