// Every file of the shared workbook corpus against its expected outcome, active sheet and text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "workbook/ReadOutcome.h"

namespace {

const std::string kCorpus = ORVANTA_CORPUS_DIR;

// Formats this branch does not read yet; each must still fail, so the list only shrinks.
const std::set<std::string> kNotYetSupported = {};

struct Row {
    std::string file, outcome, activeIndex, activeName, notes;
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.file;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    if (!line.empty() && line.back() == '\t') fields.emplace_back();
    return fields;
}

std::vector<Row> LoadRows() {
    std::vector<Row> rows;
    std::ifstream in(kCorpus + "/expected.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        auto f = SplitTabs(line);
        f.resize(5);
        rows.push_back({f[0], f[1], f[2], f[3], f[4]});
    }
    if (rows.empty()) rows.push_back({});  // corpus absent: one skipped case
    return rows;
}

// The stored text of the cells table: "\n" a line break, "\r" a lone CR, "\t", "\\".
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        const char c = s[++i];
        out.push_back(c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c);
    }
    return out;
}

std::string NormaliseBreaks(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out.push_back(s[i]);
    }
    return out;
}

class CorpusTest : public testing::TestWithParam<Row> {};

TEST_P(CorpusTest, OutcomeActiveSheetAndText) {
    const Row& row = GetParam();
    if (row.file.empty()) GTEST_SKIP() << "no corpus at " << kCorpus;
    const wbtest::Outcome got = wbtest::ReadFile(kCorpus + "/" + row.file);
    const bool known = kNotYetSupported.count(row.file) > 0;

    bool matches = got.kind == row.outcome;
    if (matches && row.outcome == "ok") {
        matches = std::to_string(got.book.activeIndex) == row.activeIndex &&
                  got.book.active.name == row.activeName;
    }
    if (known) {
        EXPECT_FALSE(matches) << row.file
                              << " now reads as expected: remove it from kNotYetSupported";
        return;
    }
    ASSERT_EQ(got.kind, row.outcome) << row.file << ": " << got.message;
    EXPECT_FALSE(got.message.empty() && got.kind != "ok");
    if (row.outcome != "ok") return;
    EXPECT_EQ(std::to_string(got.book.activeIndex), row.activeIndex) << row.file;
    EXPECT_EQ(got.book.active.name, row.activeName) << row.file;

    if (const size_t at = row.notes.find("last-row="); at != std::string::npos) {
        EXPECT_EQ(std::to_string(got.book.active.lastRow),
                  row.notes.substr(at + 9, row.notes.find(';', at) - at - 9))
            << row.file;
    }

    const std::string cellsPath = kCorpus + "/cells/" + row.file + ".tsv";
    if (!std::filesystem::exists(cellsPath)) return;
    // Cells under a number format with a text section may show literals around the text.
    const bool textSection = row.notes.find("text-format-section=") != std::string::npos;
    std::ifstream cells(cellsPath);
    std::string line;
    size_t checked = 0;
    while (std::getline(cells, line)) {
        const auto f = SplitTabs(line);
        ASSERT_GE(f.size(), 3u) << cellsPath;
        const auto r = static_cast<uint32_t>(std::stoul(f[0]));
        const auto c = static_cast<uint32_t>(std::stoul(f[1]));
        const std::string expected = Unescape(f[2]);
        const std::string* text = wbtest::CellAt(got.book.active, r, c);
        ASSERT_NE(text, nullptr) << row.file << " has no cell at " << r << "," << c;
        const std::string delivered = NormaliseBreaks(*text);
        if (textSection && delivered != expected) {
            EXPECT_NE(delivered.find(expected), std::string::npos)
                << row.file << " " << r << "," << c;
        } else {
            EXPECT_EQ(delivered, expected) << row.file << " " << r << "," << c;
        }
        EXPECT_GE(got.book.active.lastRow, r + 1);
        EXPECT_GE(got.book.active.lastCol, c + 1);
        ++checked;
    }
    EXPECT_GT(checked, 0u) << cellsPath;
}

std::string CaseName(const testing::TestParamInfo<Row>& info) {
    std::string name = std::to_string(info.index) + "_" +
                       std::filesystem::path(info.param.file).filename().string();
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusTest, testing::ValuesIn(LoadRows()), CaseName);

}  // namespace
