#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/ConfigLoaderInput.h"
#include "support/TempDir.h"

namespace {

// Every input the loader's fuzz target ever kept is replayed as an ordinary test.
TEST(LoaderFuzzCorpus, EveryKeptInputLoadsWithoutFault) {
    const std::filesystem::path dir =
        std::filesystem::path(ORVANTA_FUZZ_CORPUS_DIR) / "config_loader";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    ASSERT_FALSE(files.empty());
    TempCurrentDir cwd;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
        RunConfigLoaderInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    rtl::SetSleepFunc({});
    SetMessageBoxFunc({});
}

}  // namespace
