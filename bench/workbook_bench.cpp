// Reading speed of the workbook reader on 100,000 text cells, as xlsx and as BIFF8.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "workbook/Workbook.h"

namespace {

// Generated once per build folder by the committed script.
std::vector<std::byte> BenchFile(const std::string& name) {
    const std::filesystem::path dir = ORVANTA_BENCH_DATA_DIR;
    if (!std::filesystem::exists(dir / name)) {
        const std::string command = "/usr/bin/python3 '" ORVANTA_SOURCE_DIR
                                    "/scripts/make_bench_workbooks.py' '" +
                                    dir.string() + "'";
        if (std::system(command.c_str()) != 0) return {};
    }
    std::ifstream in(dir / name, std::ios::binary);
    const std::vector<char> chars((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
    return bytes;
}

void ReadTextCells(benchmark::State& state, const std::string& name) {
    const std::vector<std::byte> data = BenchFile(name);
    if (data.empty()) {
        state.SkipWithError(("cannot generate " + name).c_str());
        return;
    }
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
    state.counters["cells_per_second"] = benchmark::Counter(
        static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}

void BM_ReadXlsx100kTextCells(benchmark::State& state) {
    ReadTextCells(state, "text-100k.xlsx");
}
void BM_ReadBiff8100kTextCells(benchmark::State& state) {
    ReadTextCells(state, "text-100k.xls");
}

BENCHMARK(BM_ReadXlsx100kTextCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBiff8100kTextCells)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
