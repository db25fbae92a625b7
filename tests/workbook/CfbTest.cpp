#include "workbook/Cfb.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "rtl/Exceptions.h"
#include "workbook/BiffTestStream.h"

namespace {

const std::string kFixture = std::string(ORVANTA_FIXTURES_DIR) + "/biff/formulas.xls";

TEST(CfbTest, SignatureIsTheEightMagicBytes) {
    const bifftest::Bytes file = bifftest::ReadFile(kFixture);
    ASSERT_GT(file.size(), 512u);
    EXPECT_TRUE(wb::CompoundFile::HasSignature(file));
    EXPECT_FALSE(wb::CompoundFile::HasSignature(std::span(file).first(7)));
    bifftest::Bytes other = file;
    other[7] = std::byte{0};
    EXPECT_FALSE(wb::CompoundFile::HasSignature(other));
    EXPECT_FALSE(wb::CompoundFile::HasSignature({}));
}

TEST(CfbTest, StreamsAreFoundWhateverTheLetterCase) {
    const bifftest::Bytes file = bifftest::ReadFile(kFixture);
    wb::CompoundFile cf(file);
    const auto names = cf.RootNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Workbook"), names.end());
    const auto stream = cf.ReadStream("Workbook");
    ASSERT_TRUE(stream.has_value());
    EXPECT_GT(stream->size(), 100u);
    for (const char* name : {"WORKBOOK", "workbook", "WorkBook"}) {
        const auto again = cf.ReadStream(name);
        ASSERT_TRUE(again.has_value()) << name;
        EXPECT_EQ(*again, *stream) << name;
    }
    EXPECT_FALSE(cf.ReadStream("Book").has_value());
    EXPECT_FALSE(cf.ReadStream(std::vector<std::string>{"NoStorage", "Workbook"}).has_value());
    EXPECT_FALSE(cf.ReadStream(std::vector<std::string>{}).has_value());
}

// The workbook stream of a large file is most of it: where its sectors follow one another, as
// writers lay them out, it is read in place rather than copied; a small stream comes from the
// container's mini-stream. Either way the bytes are the stream's.
TEST(CfbTest, AContiguousStreamIsReadWhereItLies) {
    for (const char* name : {"long_sst.xls", "formulas.xls"}) {
        const bifftest::Bytes file =
            bifftest::ReadFile(std::string(ORVANTA_FIXTURES_DIR) + "/biff/" + name);
        wb::CompoundFile cf(file);
        const auto stream = cf.OpenStream("Workbook");
        ASSERT_TRUE(stream.has_value()) << name;
        const std::span<const std::byte> bytes = stream->Bytes();
        EXPECT_EQ(bifftest::Bytes(bytes.begin(), bytes.end()), cf.ReadStream("Workbook")) << name;
        const auto at = reinterpret_cast<uintptr_t>(bytes.data());
        const auto begin = reinterpret_cast<uintptr_t>(file.data());
        const bool inFile = at >= begin && at + bytes.size() <= begin + file.size();
        EXPECT_EQ(inFile, bytes.size() >= 4096) << name << ", " << bytes.size() << " bytes";
    }
}

TEST(CfbTest, BrokenContainersAreDamagedNotCrashes) {
    const bifftest::Bytes file = bifftest::ReadFile(kFixture);
    std::vector<bifftest::Bytes> broken;
    broken.emplace_back(file.begin(), file.begin() + 8);    // signature only
    broken.emplace_back(file.begin(), file.begin() + 512);  // header without sectors
    bifftest::Bytes badFat = file;
    std::fill(badFat.begin() + 0x4C, badFat.begin() + 0x50, std::byte{0xFF});  // first FAT sector
    broken.push_back(badFat);
    for (size_t i = 0; i < broken.size(); ++i) {
        try {
            wb::CompoundFile cf(broken[i]);
            cf.ReadStream("Workbook");
            ADD_FAILURE() << "case " << i << " was read";
        } catch (const rtl::EWorkbookDamaged& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
}

}  // namespace
