// Every input the workbook fuzz target ever kept is replayed as an ordinary test.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/NumberFormatInput.h"
#include "workbook/ReadOutcome.h"

namespace {

TEST(WorkbookFuzzCorpus, EveryKeptInputReadsOrFailsWithAReaderError) {
    const std::filesystem::path dir = std::filesystem::path(ORVANTA_FUZZ_CORPUS_DIR) / "workbook";
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        ++count;
        const wbtest::Outcome got = wbtest::ReadFile(entry.path().string());
        EXPECT_EQ(got.kind.rfind("crash", 0), std::string::npos)
            << entry.path() << ": " << got.kind;
    }
    EXPECT_GT(count, 0u);
}

TEST(NumberFormatFuzzCorpus, EveryKeptInputFormatsWithoutFault) {
    const std::filesystem::path dir =
        std::filesystem::path(ORVANTA_FUZZ_CORPUS_DIR) / "number_format";
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        ++count;
        const auto bytes = wbtest::ReadBytes(entry.path().string());
        RunNumberFormatInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    EXPECT_GT(count, 0u);
}

}  // namespace
