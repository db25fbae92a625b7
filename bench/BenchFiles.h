#pragma once
// The generated workbooks the benchmarks read, made once per build folder by the committed
// script.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

// The path of a generated workbook ("text-100k.xls"); empty when it cannot be made.
inline std::string BenchFile(const std::string& name) {
    const std::filesystem::path dir = ORVANTA_BENCH_DATA_DIR;
    if (!std::filesystem::exists(dir / name)) {
        const std::string command = "/usr/bin/python3 '" ORVANTA_SOURCE_DIR
                                    "/scripts/make_bench_workbooks.py' '" +
                                    dir.string() + "'";
        if (std::system(command.c_str()) != 0 || !std::filesystem::exists(dir / name)) return {};
    }
    return (dir / name).string();
}

}  // namespace bench
