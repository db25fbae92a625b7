// ZIP packages: names matched without regard to case, and entries read only within bounds.
#include "workbook/Zip.h"

#include <gtest/gtest.h>

#include <string>

#include "rtl/Exceptions.h"
#include "workbook/ReadOutcome.h"

namespace {

const std::string kDir = std::string(ORVANTA_FIXTURES_DIR) + "/ooxml/";

std::string Text(const std::vector<std::byte>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(ZipTest, PartsByNameInAnyCaseWithOrWithoutLeadingSlash) {
    const auto data = wbtest::ReadBytes(kDir + "part-case.xlsx");
    const wb::ZipPackage zip(data);
    const auto names = zip.PartNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "XL/WORKSHEETS/SHEET1.XML"), names.end());
    const auto lower = zip.ReadPart("xl/worksheets/sheet1.xml");
    ASSERT_TRUE(lower.has_value());
    EXPECT_NE(Text(*lower).find("any case"), std::string::npos);
    EXPECT_EQ(zip.ReadPart("/XL/Worksheets/Sheet1.xml"), lower);
    EXPECT_FALSE(zip.ReadPart("xl/worksheets/sheet2.xml").has_value());
    EXPECT_FALSE(zip.ReadPart("xl/worksheets").has_value());  // a folder is no part
}

TEST(ZipTest, AnEntryClaimingMoreThanTheLimitIsRefusedBeforeInflating) {
    const auto data = wbtest::ReadBytes(kDir + "inflates-too-far.xlsx");
    const wb::ZipPackage zip(data);
    EXPECT_TRUE(zip.ReadPart("xl/workbook.xml").has_value());
    EXPECT_THROW(zip.ReadPart("xl/worksheets/sheet1.xml"), rtl::EWorkbookDamaged);
}

TEST(ZipTest, SignatureAndBrokenArchives) {
    EXPECT_TRUE(wb::ZipPackage::HasSignature(wbtest::ToBytes("PK\x03\x04rest")));
    EXPECT_TRUE(wb::ZipPackage::HasSignature(wbtest::ToBytes(std::string("PK\x05\x06", 4))));
    EXPECT_FALSE(wb::ZipPackage::HasSignature(wbtest::ToBytes("PK\x07\x08")));
    EXPECT_FALSE(wb::ZipPackage::HasSignature(wbtest::ToBytes("PK")));
    const auto truncated = wbtest::ReadBytes(kDir + "truncated.xlsx");
    EXPECT_THROW(wb::ZipPackage{truncated}, rtl::EWorkbookDamaged);
    const auto garbage = wbtest::ToBytes("PK\x03\x04 not really a zip archive at all");
    EXPECT_THROW(wb::ZipPackage{garbage}, rtl::EWorkbookDamaged);
}

TEST(ZipTest, BackslashesInEntryNamesReadAsSlashes) {
    const auto data = wbtest::ReadBytes(kDir + "backslash-names.xlsx");
    const wb::ZipPackage zip(data);
    const auto names = zip.PartNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "xl/worksheets/sheet1.xml"), names.end());
    EXPECT_TRUE(zip.HasPart("_rels/.rels"));
    const wbtest::Outcome got = wbtest::ReadFile(kDir + "backslash-names.xlsx");
    ASSERT_EQ(got.kind, "ok") << got.message;
    ASSERT_FALSE(got.book.active.cells.empty());
    EXPECT_EQ(got.book.active.cells[0].text, "behind backslashes");
}

TEST(ZipTest, EntriesDatedOutsideTheCalendarLeaveStderrQuiet) {
    testing::internal::CaptureStderr();
    const wbtest::Outcome got = wbtest::ReadFile(kDir + "date-day-zero.xlsx");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(got.kind, "ok") << got.message;
    EXPECT_EQ(printed, "");
}

}  // namespace
