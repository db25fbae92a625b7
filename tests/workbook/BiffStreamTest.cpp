// The reader on record streams built byte by byte: what xlwt cannot write (hyperlinks, legacy
// BIFF2-4 streams, split strings, shared formulas) and damaged or hostile input.
#include <gtest/gtest.h>

#include "rtl/Exceptions.h"
#include "workbook/BiffTestStream.h"
#include "workbook/biff/Biff.h"
#include "workbook/biff/Text.h"

namespace {

using namespace bifftest;
using wb::biff::ReadBiffStream;
using wb::biff::ReadRawBiff;

using Records = std::vector<std::pair<uint16_t, Body>>;

wb::Workbook ReadSheet8(const Records& records, std::vector<Body> globals = {}) {
    Book8 book;
    book.globals = std::move(globals);
    book.sheets.push_back({"Sheet1", records});
    return ReadBiffStream(book.Build().View());
}

Body Label8(unsigned row, unsigned col, std::string_view text, unsigned xf = 0) {
    return Body().U16(row).U16(col).U16(xf).Str16(text);
}

// --- Hyperlinks ----------------------------------------------------------------------------

const Bytes kUrlMoniker = {std::byte{0xE0}, std::byte{0xC9}, std::byte{0xEA}, std::byte{0x79},
                           std::byte{0xF9}, std::byte{0xBA}, std::byte{0xCE}, std::byte{0x11},
                           std::byte{0x8C}, std::byte{0x82}, std::byte{0x00}, std::byte{0xAA},
                           std::byte{0x00}, std::byte{0x4B}, std::byte{0xA9}, std::byte{0x0B}};
const Bytes kFileMoniker = {std::byte{0x03}, std::byte{0x03}, std::byte{0}, std::byte{0},
                            std::byte{0},    std::byte{0},    std::byte{0}, std::byte{0},
                            std::byte{0xC0}, std::byte{0},    std::byte{0}, std::byte{0},
                            std::byte{0},    std::byte{0},    std::byte{0}, std::byte{0x46}};

Body Counted(std::string_view s) {
    return Body().U32(s.size() + 1).Utf16(s).U16(0);
}

Body Hlink(unsigned r1, unsigned r2, unsigned c1, unsigned c2, uint32_t flags, const Body& rest) {
    Body b;
    b.U16(r1).U16(r2).U16(c1).U16(c2);
    for (int i = 0; i < 16; ++i) b.U8(0);
    return b.U32(2).U32(flags).Raw(rest.Data());
}

Body Url(std::string_view url) {
    return Body().Raw(kUrlMoniker).U32((url.size() + 1) * 2).Utf16(url).U16(0);
}

TEST(BiffStreamTest, HyperlinksGiveTheirRangeAndTarget) {
    const std::string path = "docs\\\xFCn.txt";
    Body file;
    file.Raw(kFileMoniker).U16(1).U32(path.size() + 1).Raw(path).U8(0).U16(0xFFFF).U16(0xDEAD);
    for (int i = 0; i < 20; ++i) file.U8(0);
    file.U32(6 + path.size() * 2).U32(path.size() * 2).U16(3).Utf16(path);

    const wb::Workbook book = ReadSheet8({
        {kLabel, Label8(1, 0, "link")},
        {kHlink,
         Hlink(1, 2, 0, 1, 0x17,
               Body().Raw(Counted("shown").Data()).Raw(Url("http://example.com/page").Data()))},
        {kHlink, Hlink(4, 4, 2, 2, 0x0B,
                       Body().Raw(Url("http://example.com/").Data()).Raw(Counted("part").Data()))},
        {kHlink, Hlink(5, 5, 0, 0, 0x08, Counted("Sheet2!A1"))},
        {kHlink, Hlink(6, 6, 0, 0, 0x01, file)},
        {kHlink, Hlink(7, 7, 3, 3, 0x101, Counted("\\\\server\\share"))},
    });
    const auto& links = book.active.hyperlinks;
    ASSERT_EQ(links.size(), 5u);
    EXPECT_EQ(links[0].firstRow, 1u);
    EXPECT_EQ(links[0].lastRow, 2u);
    EXPECT_EQ(links[0].firstCol, 0u);
    EXPECT_EQ(links[0].lastCol, 1u);
    EXPECT_EQ(links[0].target, "http://example.com/page");
    EXPECT_EQ(links[1].target, "http://example.com/#part");
    EXPECT_EQ(links[2].target, "Sheet2!A1");
    EXPECT_EQ(links[3].target, "..\\docs\\\xC3\xBCn.txt");
    EXPECT_EQ(links[4].target, "\\\\server\\share");
    EXPECT_EQ(links[4].firstCol, 3u);
}

TEST(BiffStreamTest, AHyperlinkCutShortIsDamage) {
    Body cut = Hlink(0, 0, 0, 0, 0x08, Body().U32(5000).Utf16("abc"));
    EXPECT_THROW(ReadSheet8({{kHlink, cut}}), rtl::EWorkbookDamaged);
}

// --- Shared strings -------------------------------------------------------------------------

TEST(BiffStreamTest, SharedStringsSwitchWidthAtEachContinue) {
    Body sst;
    sst.U32(3).U32(3).U16(10).U8(0).Raw("abcde");  // 5 of 10 characters, 8-bit
    Body more1;
    more1.U8(1).Utf16("fghi").U16(0x20AC);                      // the rest in 16-bit form
    more1.U16(3).U8(0x08).U16(2).Raw("xyz").U8(1).U8(2).U8(3);  // rich text: runs cut here
    Body more2;
    more2.U8(4).U8(5).U8(6).U8(7).U8(8);                   // rest of the runs: no flags byte
    more2.U16(2).U8(0x04).U32(6).Raw("pq").U32(0).U16(0);  // phonetic data dropped
    const wb::Workbook book =
        ReadSheet8({{kLabelSst, Body().U16(0).U16(0).U16(0).U32(0)},
                    {kLabelSst, Body().U16(1).U16(0).U16(0).U32(1)},
                    {kLabelSst, Body().U16(2).U16(0).U16(0).U32(2)}},
                   {Global(kSst, sst), Global(kContinue, more1), Global(kContinue, more2)});
    EXPECT_EQ(TextAt(book.active, 0, 0), "abcdefghi\xE2\x82\xAC");
    EXPECT_EQ(TextAt(book.active, 1, 0), "xyz");
    EXPECT_EQ(TextAt(book.active, 2, 0), "pq");
}

// A string of the table shows in every cell that refers to it, under its cell's format; a table
// met inside the sheet serves the cells after it, not those before.
TEST(BiffStreamTest, EveryCellReferringToAStringShowsIt) {
    const std::vector<Body> globals = {
        Global(kFormat, Body().U16(165).Str16("\"Key: \"@")),
        Global(kXf, Body().U16(0).U16(0).U32(0).U32(0).U32(0).U32(0).U16(0)),
        Global(kXf, Body().U16(0).U16(165).U32(0).U32(0).U32(0).U32(0).U16(0)),
        Global(kSst, Body().U32(5).U32(2).Str16("one").Str16("two")),
    };
    auto sstCell = [](unsigned row, unsigned col, unsigned index, unsigned xf = 0) {
        return std::pair<uint16_t, Body>{kLabelSst, Body().U16(row).U16(col).U16(xf).U32(index)};
    };
    const wb::Workbook book = ReadSheet8({sstCell(0, 0, 0),
                                          sstCell(0, 1, 1),
                                          sstCell(1, 0, 0),
                                          sstCell(1, 1, 0, 1),
                                          sstCell(2, 0, 0),
                                          {kSst, Body().U32(2).U32(2).Str16("new").Str16("newer")},
                                          sstCell(3, 0, 0),
                                          sstCell(3, 1, 1),
                                          sstCell(3, 2, 1)},
                                         globals);
    std::vector<std::string> texts;
    for (const auto& c : book.active.cells) texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "one", "Key: one", "one", "new",
                                               "newer", "newer"}));
}

TEST(BiffStreamTest, StringCountsInTheSstAreNotTrusted) {
    Body counted0 = Body().U32(0).U32(0).Str16("listed anyway");
    Body billion = Body().U32(1000000000).U32(1000000000).Str16("only one");
    for (const Body& sst : {counted0, billion}) {
        const wb::Workbook book =
            ReadSheet8({{kLabelSst, Body().U16(0).U16(0).U16(0).U32(0)}}, {Global(kSst, sst)});
        EXPECT_NE(TextAt(book.active, 0, 0), "<none>");
    }
    EXPECT_THROW(
        ReadSheet8({{kLabelSst, Body().U16(0).U16(0).U16(0).U32(1)}}, {Global(kSst, billion)}),
        rtl::EWorkbookDamaged);
}

TEST(BiffStreamTest, TheLastSharedStringEndsWhereTheTableEnds) {
    // "abcdef" stated, "abc" written; the table goes on into a CONTINUE that holds only the
    // flags byte of the rest, or into an empty one.
    const Body sst = Body().U32(2).U32(2).U16(6).U8(0).Raw("abc");
    for (const Body& more : {Body().U8(0), Body().U8(1), Body()}) {
        const wb::Workbook book = ReadSheet8(
            {{kLabelSst, Body().U16(0).U16(0).U16(0).U32(0)}, {kLabel, Label8(1, 0, "after")}},
            {Global(kSst, sst), Global(kContinue, more)});
        EXPECT_EQ(TextAt(book.active, 0, 0), "abc") << more.Size();
        EXPECT_EQ(TextAt(book.active, 1, 0), "after");
    }
    // Rich-text runs cut off by the end of the table.
    const Body rich = Body().U32(1).U32(1).U16(2).U8(0x08).U16(2).Raw("xy").U32(0);
    EXPECT_EQ(
        TextAt(ReadSheet8({{kLabelSst, Body().U16(0).U16(0).U16(0).U32(0)}}, {Global(kSst, rich)})
                   .active,
               0, 0),
        "xy");
}

TEST(BiffStreamTest, CharacterDataConvertsToUtf8) {
    auto bytes = [](std::initializer_list<unsigned> values) {
        Bytes out;
        for (unsigned v : values) out.push_back(std::byte(v));
        return out;
    };
    const std::vector<std::pair<Bytes, std::string>> latin1 = {
        {{}, ""},
        {bytes({'a', 'b', 'c'}), "abc"},
        {bytes({0xE9, 't', 0xE9}), "\xC3\xA9t\xC3\xA9"},
        {bytes({'x', 0x80, 0xFF, 0x00, 'y'}), std::string("x\xC2\x80\xC3\xBF\0y", 7)},
    };
    for (const auto& [in, out] : latin1) EXPECT_EQ(wb::biff::Latin1ToUtf8(in), out) << out;
    const std::vector<std::pair<Bytes, std::string>> utf16 = {
        {{}, ""},
        {bytes({'a', 0, 'b', 0}), "ab"},
        {bytes({'a', 0, 0xE9, 0, 0xAC, 0x20, 'z', 0}), "a\xC3\xA9\xE2\x82\xACz"},
        {bytes({0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},  // a surrogate pair
        {bytes({'a', 0, 0x3D, 0xD8}), "a\xEF\xBF\xBD"},         // high one at the end
        {bytes({0x00, 0xDE, 'b', 0}),
         "\xEF\xBF\xBD"
         "b"},  // low one alone
        {bytes({0x3D, 0xD8, 'c', 0}),
         "\xEF\xBF\xBD"
         "c"},                        // high one, no low
        {bytes({'a', 0, 'b'}), "a"},  // odd byte dropped
    };
    for (const auto& [in, out] : utf16) EXPECT_EQ(wb::biff::Utf16ToUtf8(in), out) << out;
}

// --- BIFF8 cells ----------------------------------------------------------------------------

TEST(BiffStreamTest, RecordsShorterThanTheirCountsDeliverWhatTheyHold) {
    const std::vector<Body> globals = {
        Global(kFormat, Body().U16(164).U16(6).U8(0).Raw("0.000")),  // 6 said, 5 there
        Global(kXf, Body().U16(0).U16(0).U32(0).U32(0).U32(0).U32(0).U16(0)),
        Global(kXf, Body().U16(0).U16(164).U32(0).U32(0).U32(0).U32(0).U16(0)),
    };
    const wb::Workbook book = ReadSheet8(
        {
            {kLabel, Body().U16(0).U16(0).U16(0).U16(0)},  // no flags byte
            {kLabel, Body().U16(1).U16(0).U16(0).U16(9).U8(0).Raw("short")},
            {kLabel, Body().U16(2).U16(0).U16(0).U16(4).U8(1).Utf16("wi").U8('d')},
            {kNumber, Body().U16(3).U16(0).U16(1).F64(3.14159)},
        },
        globals);
    EXPECT_EQ(TextAt(book.active, 0, 0), "");
    EXPECT_EQ(TextAt(book.active, 1, 0), "short");
    EXPECT_EQ(TextAt(book.active, 2, 0), "wi");
    EXPECT_EQ(TextAt(book.active, 3, 0), "3.142");

    // The same in 8-bit strings: a BIFF4 FORMAT and LABEL.
    Stream s;
    s.Add(0x0409, Body().U16(0).U16(0x10).U16(0));
    s.Add(0x041E, Body().U16(0).U8(5).Raw("0.0%"));
    s.Add(0x0443, Body().U8(0).U8(0).U32(0).U32(0).U32(0));
    s.Add(0x0204, Body().U16(0).U16(0).U16(0).U16(8).Raw("cut"));
    s.Add(0x0203, Body().U16(1).U16(0).U16(0).F64(0.5));
    s.Add(kEof);
    const wb::Workbook biff4 = ReadRawBiff(s.View());
    EXPECT_EQ(TextAt(biff4.active, 0, 0), "cut");
    EXPECT_EQ(TextAt(biff4.active, 1, 0), "50.0%");
}

TEST(BiffStreamTest, ASheetPositionBesideItsBofFindsItsSubstream) {
    // Sheets longer than the shifts, as real ones are.
    Records a, b;
    for (unsigned row = 0; row < 10; ++row) {
        a.push_back({kLabel, Label8(row, 0, "a")});
        b.push_back({kLabel, Label8(row, 0, "b")});
    }
    Book8 book;
    book.sheets = {{"A", a}, {"B", b}};
    book.active = 1;
    for (bool straySubstream : {false, true}) {
        Stream s = book.Build();
        // A substream that no BOUNDSHEET names: the sheets can no longer be counted off.
        if (straySubstream) {
            s.Add(kBof8, Bof8(0x0010));
            s.Add(kEof);
        }
        std::vector<size_t> positions;  // the BOUNDSHEET position fields
        for (size_t at = 0; at + 4 <= s.Size();) {
            const auto& d = s.Data();
            const unsigned type =
                std::to_integer<unsigned>(d[at]) | (std::to_integer<unsigned>(d[at + 1]) << 8);
            if (type == kBoundSheet) positions.push_back(at + 4);
            at += 4 +
                  (std::to_integer<size_t>(d[at + 2]) | (std::to_integer<size_t>(d[at + 3]) << 8));
        }
        ASSERT_EQ(positions.size(), 2u);
        auto valueAt = [&](size_t at) {
            uint32_t v = 0;
            for (size_t i = 0; i < 4; ++i)
                v |= std::to_integer<uint32_t>(s.Data()[at + i]) << (8 * i);
            return v;
        };
        const uint32_t first = valueAt(positions[0]), second = valueAt(positions[1]);
        for (int shift : {-20, -2, 2, 20}) {
            s.Patch32(positions[0], static_cast<uint32_t>(static_cast<int>(first) + shift));
            s.Patch32(positions[1], static_cast<uint32_t>(static_cast<int>(second) - shift));
            const wb::Workbook read = ReadBiffStream(s.View());
            EXPECT_EQ(read.active.name, "B");
            EXPECT_EQ(TextAt(read.active, 0, 0), "b") << shift << " " << straySubstream;
        }
    }
}

TEST(BiffStreamTest, CellValuesThroughTheirFormats) {
    const std::vector<Body> globals = {
        Global(kFormat, Body().U16(164).Str16("0.000")),
        Global(kFormat, Body().U16(165).Str16("\"Key: \"@")),
        Global(kXf, Body().U16(0).U16(0).U32(0).U32(0).U32(0).U32(0).U16(0)),
        Global(kXf, Body().U16(0).U16(164).U32(0).U32(0).U32(0).U32(0).U16(0)),
        Global(kXf, Body().U16(0).U16(10).U32(0).U32(0).U32(0).U32(0).U16(0)),
        Global(kXf, Body().U16(0).U16(165).U32(0).U32(0).U32(0).U32(0).U16(0)),
    };
    const wb::Workbook book = ReadSheet8(
        {
            {kNumber, Body().U16(0).U16(0).U16(1).F64(3.14159)},
            {kRk, Body().U16(1).U16(0).U16(2).U32((50u << 2) | 0x3)},  // 0.50 as integer/100
            {kMulRk, Body().U16(2).U16(0).U16(0).U32((7u << 2) | 2).U16(1).U32(0x3FF00000).U16(1)},
            {kLabel, Label8(3, 0, "abc", 3)},
            {kBoolErr, Body().U16(4).U16(0).U16(0).U8(1).U8(0)},
            {kBoolErr, Body().U16(4).U16(1).U16(0).U8(0).U8(0)},
            {kBoolErr, Body().U16(4).U16(2).U16(0).U8(0x07).U8(1)},
            {kBoolErr, Body().U16(4).U16(3).U16(0).U8(0x2A).U8(1)},
            {kLabel, Label8(5, 0, "first")},
            {kLabel, Label8(5, 0, "second")},
            {0x0201, Body().U16(20).U16(9).U16(0)},  // BLANK: no value
        },
        globals);
    EXPECT_EQ(TextAt(book.active, 0, 0), "3.142");
    EXPECT_EQ(TextAt(book.active, 1, 0), "50.00%");
    EXPECT_EQ(TextAt(book.active, 2, 0), "7");
    EXPECT_EQ(TextAt(book.active, 2, 1), "1.000");
    EXPECT_EQ(TextAt(book.active, 3, 0), "Key: abc");
    EXPECT_EQ(TextAt(book.active, 4, 0), "TRUE");
    EXPECT_EQ(TextAt(book.active, 4, 1), "FALSE");
    EXPECT_EQ(TextAt(book.active, 4, 2), "#DIV/0!");
    EXPECT_EQ(TextAt(book.active, 4, 3), "#N/A");
    EXPECT_EQ(TextAt(book.active, 5, 0), "second");
    EXPECT_EQ(TextAt(book.active, 20, 9), "<none>");
    EXPECT_EQ(book.active.lastRow, 6u);
    EXPECT_EQ(book.active.lastCol, 4u);
}

Body Formula8(unsigned row, unsigned col, const Body& tokens, const Body& extra = {}) {
    return Body()
        .U16(row)
        .U16(col)
        .U16(0)
        .F64(0)
        .U16(0)
        .U32(0)
        .U16(tokens.Size())
        .Raw(tokens.Data())
        .Raw(extra.Data());
}

TEST(BiffStreamTest, SharedArrayAndTableFormulasShowAtEachCell) {
    const Body exp12 = Body().U8(0x01).U16(1).U16(2);
    const Body exp50 = Body().U8(0x01).U16(5).U16(0);
    // A{row}*10 relative to each cell: same row, two columns left.
    const Body shared = Body().U8(0x4C).U16(0).U16(0xC000 | 0xFE).U8(0x1E).U16(10).U8(0x05);
    const Body sum = Body().U8(0x25).U16(0).U16(1).U16(0).U16(0).U8(0x42).U8(1).U16(4);
    const wb::Workbook book = ReadSheet8({
        {kFormula, Formula8(1, 2, exp12)},
        {kShrFmla,
         Body().U16(1).U16(3).U8(2).U8(2).U8(0).U8(3).U16(shared.Size()).Raw(shared.Data())},
        {kFormula, Formula8(2, 2, exp12)},
        {kFormula, Formula8(3, 2, exp12)},
        {kFormula, Formula8(5, 0, exp50)},
        {kArray, Body().U16(5).U16(6).U8(0).U8(0).U16(0).U32(0).U16(sum.Size()).Raw(sum.Data())},
        {kFormula, Formula8(6, 0, exp50)},
        {kFormula, Formula8(8, 0, Body().U8(0x01).U16(40).U16(40))},  // no such anchor
        {kFormula, Formula8(10, 1, Body().U8(0x02).U16(10).U16(1))},
        {0x0236, Body().U16(10).U16(11).U8(1).U8(1).U16(0x08).U16(0).U16(5).U16(0).U16(6)},
        {kFormula, Formula8(11, 1, Body().U8(0x02).U16(10).U16(1))},
        {kFormula, Formula8(10, 4, Body().U8(0x02).U16(10).U16(4))},
        {0x0236, Body().U16(10).U16(10).U8(4).U8(4).U16(0).U16(2).U16(7).U16(0).U16(0)},
    });
    EXPECT_EQ(TextAt(book.active, 1, 2), "=A2*10");
    EXPECT_EQ(TextAt(book.active, 2, 2), "=A3*10");
    EXPECT_EQ(TextAt(book.active, 3, 2), "=A4*10");
    EXPECT_EQ(TextAt(book.active, 5, 0), "{=SUM($A$1:$A$2)}");
    EXPECT_EQ(TextAt(book.active, 6, 0), "{=SUM($A$1:$A$2)}");
    EXPECT_EQ(TextAt(book.active, 8, 0), "=");
    EXPECT_EQ(TextAt(book.active, 10, 1), "{=TABLE(F1,G1)}");
    EXPECT_EQ(TextAt(book.active, 11, 1), "{=TABLE(F1,G1)}");
    EXPECT_EQ(TextAt(book.active, 10, 4), "{=TABLE(,H3)}");
}

TEST(BiffStreamTest, EmbeddedChartsDoNotEndTheSheet) {
    const wb::Workbook book = ReadSheet8({
        {kLabel, Label8(0, 0, "before")},
        {kBof8, Bof8(0x0020)},
        {kLabel, Label8(1, 0, "inside the chart")},
        {kEof, Body()},
        {kLabel, Label8(2, 0, "after")},
    });
    EXPECT_EQ(TextAt(book.active, 0, 0), "before");
    EXPECT_EQ(TextAt(book.active, 1, 0), "<none>");
    EXPECT_EQ(TextAt(book.active, 2, 0), "after");
}

TEST(BiffStreamTest, AnActiveTabBeyondTheSheetsSelectsTheFirst) {
    Book8 book;
    book.sheets = {{"A", {{kLabel, Label8(0, 0, "a")}}}, {"B", {{kLabel, Label8(0, 0, "b")}}}};
    book.active = 1;
    EXPECT_EQ(ReadBiffStream(book.Build().View()).active.name, "B");
    book.active = 7;
    const wb::Workbook read = ReadBiffStream(book.Build().View());
    EXPECT_EQ(read.activeIndex, 0u);
    EXPECT_EQ(TextAt(read.active, 0, 0), "a");
}

// --- Damaged and hostile streams ------------------------------------------------------------

// Cells come in any order and a position may be written more than once: the sheet lists them
// by position, each showing its last record. The used range announced before them is only a
// claim, however large.
TEST(BiffStreamTest, CellsAreOrderedAndTheLastRecordOfAPositionWins) {
    using Cell = std::tuple<uint32_t, uint32_t, std::string>;
    const std::vector<std::pair<std::vector<Cell>, std::vector<Cell>>> cases = {
        {{{0, 0, "a"}, {0, 0, "b"}, {0, 1, "c"}, {2, 0, "d"}, {2, 0, "e"}, {2, 0, "f"}},
         {{0, 0, "b"}, {0, 1, "c"}, {2, 0, "f"}}},
        {{{2, 0, "x"}, {0, 1, "y"}, {0, 0, "z"}, {2, 0, "w"}, {0, 1, "v"}},
         {{0, 0, "z"}, {0, 1, "v"}, {2, 0, "w"}}},
        {{{5, 3, "only"}}, {{5, 3, "only"}}},
    };
    const Body huge = Body().U32(0).U32(0xFFFFFFFF).U16(0).U16(0xFFFF).U16(0);
    const Body cut = Body().U32(0).U32(0x10000);
    for (const auto& [written, expected] : cases) {
        for (const Body* dimensions : {static_cast<const Body*>(nullptr), &huge, &cut}) {
            Records records;
            if (dimensions) records.push_back({0x0200, *dimensions});
            for (const auto& [row, col, text] : written)
                records.push_back({kLabel, Label8(row, col, text)});
            const wb::Workbook book = ReadSheet8(records);
            std::vector<Cell> got;
            for (const auto& c : book.active.cells) got.emplace_back(c.row, c.col, c.text);
            EXPECT_EQ(got, expected);
            EXPECT_EQ(book.active.lastRow, std::get<0>(expected.back()) + 1);
        }
    }
}

TEST(BiffStreamTest, DamagedStreamsAreReportedNotCrashed) {
    std::vector<std::pair<const char*, Bytes>> cases;
    {
        Stream s;
        s.Add(kBof8, Bof8(5));
        s.Add(kEof);
        cases.emplace_back("no sheets", s.Data());
    }
    cases.emplace_back("no BOF", Bytes(64, std::byte{'x'}));
    {
        Stream s;
        s.Add(kBof8, Bof8(0x10));
        s.Add(kEof);
        cases.emplace_back("a worksheet where the globals belong", s.Data());
    }
    {
        Book8 book;
        book.sheets = {{"S", {}}};
        Stream s = book.Build();
        Bytes bytes = s.Data();
        bytes.resize(bytes.size() - 2);  // the last EOF record cut
        cases.emplace_back("record header cut", bytes);
    }
    {
        Stream s;
        s.Add(kBof8, Bof8(5));
        Body big;
        for (int i = 0; i < 9000; ++i) big.U8(0);
        s.Add(0x00FC, big);
        cases.emplace_back("record longer than BIFF allows", s.Data());
    }
    {
        Stream s;
        s.Add(kBof8, Bof8(5));
        s.Add(kBoundSheet, Body().U32(0x7FFFFFF0).U16(0).Str8("far"));
        s.Add(kEof);
        cases.emplace_back("sheet position past the end", s.Data());
    }
    {
        Stream s;
        s.Add(kBof8, Bof8(5));
        Bytes bytes = s.Data();
        for (int v : {0xFC, 0x00, 0x00, 0x10, 1, 2, 3}) bytes.push_back(std::byte(v));
        cases.emplace_back("record body past the end", bytes);
    }
    for (const auto& [what, bytes] : cases) {
        try {
            ReadBiffStream(bytes);
            ADD_FAILURE() << what << ": read without error";
        } catch (const rtl::EWorkbookDamaged& e) {
            EXPECT_FALSE(std::string(e.what()).empty()) << what;
        }
    }
}

// --- BIFF2-4 streams ------------------------------------------------------------------------

Body Attr2(unsigned format) {
    return Body().U8(0).U8(format).U8(0);
}

Body Formula2(unsigned row, unsigned col, const Body& tokens) {
    return Body()
        .U16(row)
        .U16(col)
        .Raw(Attr2(0).Data())
        .F64(0)
        .U8(0)
        .U8(tokens.Size())
        .Raw(tokens.Data());
}

TEST(BiffStreamTest, Biff2WorksheetStream) {
    Stream s;
    s.Add(0x0009, Body().U16(2).U16(0x10));
    s.Add(0x001E, Body().Bytes8("General"));
    s.Add(0x001E, Body().Bytes8("0.00"));
    s.Add(0x001E, Body().Bytes8("yyyy-mm-dd"));
    s.Add(0x0004, Body().U16(0).U16(0).Raw(Attr2(0).Data()).Bytes8("Caf\xE9"));
    s.Add(0x0002, Body().U16(1).U16(0).Raw(Attr2(1).Data()).U16(42));
    s.Add(0x0003, Body().U16(2).U16(0).Raw(Attr2(2).Data()).F64(44269));
    s.Add(0x0005, Body().U16(3).U16(0).Raw(Attr2(0).Data()).U8(0x07).U8(1));
    s.Add(0x0005, Body().U16(3).U16(1).Raw(Attr2(0).Data()).U8(1).U8(0));
    s.Add(0x0006, Formula2(4, 1, Body().U8(0x44).U16(0xC001).U8(0).U8(0x1E).U16(2).U8(0x05)));
    s.Add(0x0001, Body().U16(9).U16(5).Raw(Attr2(0).Data()));
    s.Add(kEof);

    ASSERT_TRUE(wb::biff::LooksLikeRawBiff(s.View()));
    const wb::Workbook book = ReadRawBiff(s.View());
    EXPECT_TRUE(book.sheetNames.empty());
    EXPECT_EQ(book.activeIndex, 0u);
    EXPECT_EQ(TextAt(book.active, 0, 0), "Caf\xC3\xA9");
    EXPECT_EQ(TextAt(book.active, 1, 0), "42.00");
    EXPECT_EQ(TextAt(book.active, 2, 0), "2021-03-14");
    EXPECT_EQ(TextAt(book.active, 3, 0), "#DIV/0!");
    EXPECT_EQ(TextAt(book.active, 3, 1), "TRUE");
    EXPECT_EQ(TextAt(book.active, 4, 1), "=A2*2");
    EXPECT_EQ(book.active.lastRow, 5u);
    EXPECT_EQ(book.active.lastCol, 2u);
}

TEST(BiffStreamTest, Biff2NameRecordsGiveTheirName) {
    Stream s;
    s.Add(0x0009, Body().U16(2).U16(0x10));
    // Flags, shortcut, name length, formula size, name, formula size again.
    s.Add(kName, Body().U8(0x00).U8(0x22).U8(0x34).U8(8).U8(0).Raw("Criteria").U8(0));
    s.Add(0x0004, Body().U16(0).U16(0).Raw(Attr2(0).Data()).Bytes8("after the name"));
    s.Add(0x0006, Formula2(1, 0, Body().U8(0x23).U16(1).U32(0).U8(0)));
    s.Add(kEof);
    const wb::Workbook book = ReadRawBiff(s.View());
    EXPECT_EQ(TextAt(book.active, 0, 0), "after the name");
    EXPECT_EQ(TextAt(book.active, 1, 0), "=Criteria");
}

TEST(BiffStreamTest, Biff3AndBiff4CellsAndFormats) {
    for (uint16_t bof : {0x0209, 0x0409}) {
        const uint16_t xf = bof == 0x0209 ? 0x0243 : 0x0443;
        const uint16_t formula = bof == 0x0209 ? 0x0206 : 0x0406;
        Stream s;
        s.Add(bof, Body().U16(0).U16(0x10).U16(0));
        if (bof == 0x0209) {
            s.Add(0x001E, Body().Bytes8("General"));
            s.Add(0x001E, Body().Bytes8("0.0%"));
        } else {
            s.Add(0x041E, Body().U16(0).Bytes8("General"));
            s.Add(0x041E, Body().U16(0).Bytes8("0.0%"));
        }
        s.Add(xf, Body().U8(0).U8(0).U32(0).U32(0).U32(0));
        s.Add(xf, Body().U8(0).U8(1).U32(0).U32(0).U32(0));
        s.Add(0x0204, Body().U16(0).U16(0).U16(0).U16(4).Raw("text"));
        s.Add(0x0203, Body().U16(1).U16(0).U16(1).F64(0.5));
        // ROUND(A2,1): BIFF3 numbers functions in one byte, BIFF4 in two.
        Body tokens = Body().U8(0x44).U16(0xC001).U8(0).U8(0x1E).U16(1).U8(0x41);
        if (bof == 0x0209) {
            tokens.U8(27);
        } else {
            tokens.U16(27);
        }
        s.Add(formula,
              Body().U16(2).U16(0).U16(0).F64(0).U16(0).U16(tokens.Size()).Raw(tokens.Data()));
        s.Add(0x027E, Body().U16(3).U16(0).U16(0).U32((7u << 2) | 2));
        s.Add(kEof);
        const wb::Workbook book = ReadRawBiff(s.View());
        EXPECT_EQ(TextAt(book.active, 0, 0), "text") << bof;
        EXPECT_EQ(TextAt(book.active, 1, 0), "50.0%") << bof;
        EXPECT_EQ(TextAt(book.active, 2, 0), "=ROUND(A2,1)") << bof;
        EXPECT_EQ(TextAt(book.active, 3, 0), "7") << bof;
    }
}

TEST(BiffStreamTest, ByteStringsFollowTheCodePage) {
    struct Case {
        int codepage;  // 0: no CODEPAGE record
        std::string bytes, text;
    };
    const std::vector<Case> cases = {
        {0, "\xE9\x80", "\xC3\xA9\xE2\x82\xAC"},
        {1252, "\xE9", "\xC3\xA9"},
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {932, "\x8A\xBF\x8E\x9A", "\xE6\xBC\xA2\xE5\xAD\x97"},
        {10000, "\x8E", "\xC3\xA9"},
        {32768, "\x8E", "\xC3\xA9"},
        {32769, "\x80", "\xE2\x82\xAC"},
        // Converters that hold a character back in case a combining mark follows.
        {1258, "Implied", "Implied"},
        {1255, "\xF9\xEC\xE5\xED", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {1258, "e\xEC\xFF", "\xC3\xA9\xC3\xBF"},     // e and a combining acute compose
        {1255, "\xF9\xFF", "\xD7\xA9\xEF\xBF\xBD"},  // held back before a bad byte
    };
    for (const Case& c : cases) {
        Stream s;
        s.Add(0x0409, Body().U16(0).U16(0x10).U16(0));
        if (c.codepage) s.Add(kCodePage, Body().U16(c.codepage));
        s.Add(0x0204, Body().U16(0).U16(0).U16(0).U16(c.bytes.size()).Raw(c.bytes));
        s.Add(kEof);
        EXPECT_EQ(TextAt(ReadRawBiff(s.View()).active, 0, 0), c.text) << c.codepage;
    }
}

TEST(BiffStreamTest, Biff4WorkbookSelectsItsActiveSheet) {
    for (bool absolutePositions : {true, false}) {
        Stream s;
        s.Add(0x0409, Body().U16(0).U16(0x0100).U16(0));
        const size_t first = s.Add(0x008F, Body().U32(0).U16(0).Bytes8("Alpha")) + 4;
        const size_t second = s.Add(0x008F, Body().U32(0).U16(0).Bytes8("Beta")) + 4;
        s.Add(kWindow1,
              Body().U16(0).U16(0).U16(100).U16(100).U16(0).U16(1).U16(0).U16(1).U16(600));
        s.Add(kEof);
        for (size_t patch : {first, second}) {
            if (absolutePositions) s.Patch32(patch, static_cast<uint32_t>(s.Size()));
            s.Add(0x0409, Body().U16(0).U16(0x10).U16(0));
            s.Add(0x0204, Body()
                              .U16(0)
                              .U16(0)
                              .U16(0)
                              .U16(patch == first ? 3 : 4)
                              .Raw(patch == first ? "one" : "four"));
            s.Add(kEof);
        }
        const wb::Workbook book = ReadRawBiff(s.View());
        EXPECT_EQ(book.sheetNames, (std::vector<std::string>{"Alpha", "Beta"}));
        EXPECT_EQ(book.activeIndex, 1u);
        EXPECT_EQ(book.active.name, "Beta");
        EXPECT_EQ(TextAt(book.active, 0, 0), "four") << absolutePositions;
    }
}

TEST(BiffStreamTest, RawStreamsAreRecognisedByTheirBof) {
    struct Case {
        Bytes bytes;
        bool raw;
    };
    auto bof = [](uint16_t type, uint16_t docType) {
        Stream s;
        s.Add(type, Body().U16(0).U16(docType).U16(0));
        return s.Data();
    };
    const std::vector<Case> cases = {
        {bof(0x0009, 0x10), true},
        {bof(0x0209, 0x10), true},
        {bof(0x0409, 0x10), true},
        {bof(0x0409, 0x100), true},
        {bof(0x0409, 0x20), true},
        {bof(0x0809, 0x10), false},
        {bof(0x0409, 0x1234), false},
        {Bytes(3, std::byte{9}), false},
        {Bytes{std::byte{'a'}, std::byte{','}, std::byte{'b'}, std::byte{'\n'}, std::byte{'c'},
               std::byte{','}, std::byte{'d'}, std::byte{'\n'}},
         false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(wb::biff::LooksLikeRawBiff(cases[i].bytes), cases[i].raw) << "case " << i;
    }
}

}  // namespace

namespace {

using namespace bifftest;

// Pocket Excel records: one-byte number, 16-bit length, body.
void Pxl(Bytes& out, unsigned type, const Body& body) {
    out.push_back(std::byte(type));
    out.push_back(std::byte(body.Size() & 0xFF));
    out.push_back(std::byte(body.Size() >> 8));
    out.insert(out.end(), body.Data().begin(), body.Data().end());
}

TEST(BiffStreamTest, PocketExcelWorkbooksOfBothVersions) {
    for (bool wide : {false, true}) {
        auto text = [&](std::string_view s) {
            Body b;
            return wide ? b.Utf16(s) : b.Raw(s);
        };
        Bytes f;
        Pxl(f, 0x09, Body().U16(wide ? 2 : 1).U16(0x0005));
        Pxl(f, 0x85, Body().U16(0).U8(5).Raw(text("Alpha").Data()));
        Pxl(f, 0x85, Body().U16(0).U8(4).Raw(text("Beta").Data()));
        Pxl(f, 0x3D, Body().U16(0).U16(0).U16(100).U16(100).U16(0).U16(1).U16(0).U16(1).U16(600));
        Pxl(f, 0x0A, Body());
        Pxl(f, 0x09, Body().U16(1).U16(0x0010));
        Pxl(f, 0x04, Body().U16(0).U8(0).U16(0).U16(3).Raw(text("one").Data()));
        Pxl(f, 0x0A, Body());
        Pxl(f, 0x09, Body().U16(1).U16(0x0010));
        Pxl(f, 0x04, Body().U16(0).U8(0).U16(0).U16(3).Raw(text("t\xE9l").Data()));
        Pxl(f, 0x03, Body().U16(1).U8(2).U16(0).F64(2.5));
        Pxl(f, 0x05, Body().U16(2).U8(0).U16(0).U8(1).U8(0));
        const Body tokens = Body().U8(0x44).U16(0xC000).U8(0).U8(0x1E).U16(2).U8(0x05);
        Pxl(f, 0x06, Body().U16(3).U8(1).U16(0).F64(0).U8(0).U16(tokens.Size()).Raw(tokens.Data()));
        Pxl(f, 0x0A, Body());

        ASSERT_TRUE(wb::biff::LooksLikeRawBiff(f)) << wide;
        const wb::Workbook book = ReadRawBiff(f);
        EXPECT_EQ(book.sheetNames, (std::vector<std::string>{"Alpha", "Beta"})) << wide;
        EXPECT_EQ(book.activeIndex, 1u);
        EXPECT_EQ(TextAt(book.active, 0, 0), "t\xC3\xA9l") << wide;
        EXPECT_EQ(TextAt(book.active, 1, 2), "2.5");
        EXPECT_EQ(TextAt(book.active, 2, 0), "TRUE");
        EXPECT_EQ(TextAt(book.active, 3, 1), "=A1*2");
        EXPECT_EQ(book.active.lastRow, 4u);
        EXPECT_EQ(book.active.lastCol, 3u);
    }
}

}  // namespace
