// The import's fill of the translation table from a sheet already read: 100,000 text cells, and
// the same with 1,000 links over a table of 28 rows and 4 columns.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "controls/GridExcelImport.h"

namespace {

wb::Sheet TextSheet(uint32_t rows, uint32_t cols) {
    wb::Sheet sheet;
    sheet.lastRow = rows;
    sheet.lastCol = cols;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < cols; ++c)
            sheet.cells.push_back({r, c, " text of cell " + std::to_string(r * cols + c) + " "});
    return sheet;
}

void Fill(benchmark::State& state, const wb::Sheet& sheet) {
    TAdvStringGrid grid("AdvStringGrid1");
    TAdvGridExcelImport import("AdvGridExcelImport1");
    import.Grid = &grid;
    for (auto _ : state) {
        state.PauseTiming();
        wb::Sheet copy = sheet;
        state.ResumeTiming();
        import.Fill(std::move(copy));
        benchmark::DoNotOptimize(grid.StoredCells());
    }
    state.counters["cells"] = static_cast<double>(grid.StoredCells());
}

void BM_Fill100kTextCells(benchmark::State& state) {
    Fill(state, TextSheet(25000, 4));
}

void BM_Fill1000LinksOver28x4(benchmark::State& state) {
    wb::Sheet sheet = TextSheet(28, 4);
    sheet.hyperlinks.assign(1000, {0, 0, 27, 3, "https://example.org/"});
    Fill(state, sheet);
}

BENCHMARK(BM_Fill100kTextCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill1000LinksOver28x4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
