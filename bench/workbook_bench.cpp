// Reading speed of the workbook reader on 100,000 and 1,000,000 text cells, as xlsx and as
// BIFF8: the time per cell should not grow with the sheet.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchFiles.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "workbook/Workbook.h"

namespace {

void ReadTextCells(benchmark::State& state, const std::string& name) {
    const std::string path = bench::BenchFile(name);
    if (path.empty()) {
        state.SkipWithError(("cannot generate " + name).c_str());
        return;
    }
    const std::vector<std::byte> data = rtl::ReadWholeFile(path);
    size_t cells = 0;
    for (auto _ : state) {
        try {
            const wb::Workbook book = wb::ReadWorkbook(data);
            cells = book.active.cells.size();
            benchmark::DoNotOptimize(cells);
        } catch (const rtl::Exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    state.counters["cells"] = static_cast<double>(cells);
    // Seconds per cell, shown in the unit the console picks (ns, us).
    state.counters["time_per_cell"] = benchmark::Counter(
        static_cast<double>(cells),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_ReadXlsx100kTextCells(benchmark::State& state) {
    ReadTextCells(state, "text-100k.xlsx");
}
void BM_ReadXlsx1mTextCells(benchmark::State& state) {
    ReadTextCells(state, "text-1m.xlsx");
}
void BM_ReadBiff8100kTextCells(benchmark::State& state) {
    ReadTextCells(state, "text-100k.xls");
}
void BM_ReadBiff81mTextCells(benchmark::State& state) {
    ReadTextCells(state, "text-1m.xls");
}

BENCHMARK(BM_ReadXlsx100kTextCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsx1mTextCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBiff8100kTextCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBiff81mTextCells)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
