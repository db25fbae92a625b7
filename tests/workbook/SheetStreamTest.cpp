// The worksheet part read as it inflates: beyond the limit of a part read whole, within
// proportion to its archive, and giving every sheet the cells the whole-tree reading gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workbook/PackageWriter.h"
#include "workbook/ReadOutcome.h"
#include "workbook/Zip.h"

namespace {

using wbtest::kMainNs;
using wbtest::OneSheetPackage;

std::string Sheet(const std::string& body, const std::string& head = "") {
    return head + "<worksheet xmlns=\"" + kMainNs + "\">" + body + "</worksheet>";
}

std::string InlineCell(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// "A1=text;B2=text": the cells of a read, or the outcome's kind and message when it failed.
std::string Summary(const wbtest::Outcome& got) {
    if (got.kind != "ok") return got.kind + ": " + got.message;
    std::string out;
    for (const wb::CellText& c : got.book.active.cells) {
        if (!out.empty()) out += ';';
        out.append(1, static_cast<char>('A' + c.col)).append(std::to_string(c.row + 1));
        out.append("=").append(c.text);
    }
    return out;
}

TEST(SheetStreamTest, ASheetBeyondTheLimitOfAWholePartIsReadButAZipBombIsNot) {
    // Rows around 65 MiB of elements the reader passes by: the part is never held whole.
    std::string padding;
    const std::string pad = "<pad>" + std::string(1000, 'p') + "</pad>";
    while (padding.size() <= wb::ZipPackage::kMaxPartSize) padding += pad;
    const std::string sheet =
        Sheet("<sheetData><row r=\"1\">" + InlineCell("A1", "first") + "</row><row r=\"2\">" +
              InlineCell("B2", "last") + "</row></sheetData>" + padding);

    const std::vector<std::byte> stored = OneSheetPackage(sheet, true);
    EXPECT_EQ(Summary(wbtest::Read(stored)), "A1=first;B2=last");

    // Deflated, the same part shrinks to far less than a hundredth: what a zip bomb looks like.
    const std::vector<std::byte> deflated = OneSheetPackage(sheet, false);
    ASSERT_LT(deflated.size() * wb::ZipPackage::kMaxInflationRatio, sheet.size());
    const wbtest::Outcome bomb = wbtest::Read(deflated);
    EXPECT_EQ(bomb.kind, "damaged");
    EXPECT_NE(bomb.message.find("inflates beyond the size allowed"), std::string::npos)
        << bomb.message;
}

// Each case as the reader of the whole tree has always read it, whether the stream takes the
// part or leaves it to that reader (CDATA, other encodings, characters XML forbids, entities).
TEST(SheetStreamTest, TheCellsAreThoseOfTheWholeTreeReading) {
    const std::string e = "\xC3\xA9";  // é in UTF-8
    struct Case {
        const char* what;
        std::string xml;
        std::string expected;
    };
    const auto row = [](const std::string& cells) {
        return "<sheetData><row r=\"1\">" + cells + "</row></sheetData>";
    };
    const std::vector<Case> cases = {
        {"blanks as the whole text", Sheet(row(InlineCell("A1", " "))), "A1= "},
        {"blanks before a comment",
         Sheet(row("<c r=\"A1\" t=\"inlineStr\"><is><t> <!--c--></t></is></c>")), "A1="},
        {"blanks after a comment",
         Sheet(row("<c r=\"A1\" t=\"inlineStr\"><is><t><!--c--> </t></is></c>")), "A1= "},
        {"blanks around a child element",
         Sheet(
             row("<c r=\"A1\" t=\"str\"><v> <x/> </v></c><c r=\"B1\" t=\"str\"><v><x/>\n</v></c>")),
         "A1=;B1="},
        {"text split by a comment: the first part",
         Sheet(row("<c r=\"A1\"><v>1<!--c-->2</v></c><c r=\"B1\" t=\"str\"><v>a<?p x?>b</v></c>")),
         "A1=1;B1=a"},
        {"text after a child element", Sheet(row("<c r=\"A1\"><v><x>9</x>7</v></c>")), "A1=7"},
        {"entities and character references",
         Sheet(row("<c r=\"A1\" t=\"str\"><v>a&amp;b&lt;&#233;&#x41;</v></c>")),
         "A1=a&b<" + e + "A"},
        {"rich text runs without the phonetic guide",
         Sheet(row("<c r=\"A1\" t=\"inlineStr\"><is><r><t>ab</t></r><r><rPr/><t xml:space="
                   "\"preserve\"> cd</t></r><rPh><t>no</t></rPh><t>!</t></is></c>")),
         "A1=ab cd!"},
        {"the first of repeated children",
         Sheet(row("<c r=\"A1\"><v>5</v><v>6</v></c><c r=\"B1\"><is><t>x</t></is><is><t>y</t>"
                   "</is></c>")),
         "A1=5;B1=x"},
        {"attributes by local name, the first one",
         Sheet(
             row("<c xmlns:x=\"urn:x\" x:r=\"B5\" r=\"A1\" t=\"inlineStr\"><is><t>q</t></is></c>")),
         "B5=q"},
        {"a prefixed namespace",
         "<x:worksheet xmlns:x=\"" + std::string(kMainNs) +
             "\"><x:sheetData><x:row><x:c t=\"inlineStr\"><x:is><x:t>p</x:t></x:is></x:c></x:row>"
             "</x:sheetData></x:worksheet>",
         "A1=p"},
        {"only the first sheetData",
         Sheet(row(InlineCell("A1", "one")) + "<sheetData><row r=\"2\">" + InlineCell("A2", "two") +
               "</row></sheetData>"),
         "A1=one"},
        {"ends of lines, references in attributes",
         Sheet(row("<c r=\"A1\" t=\"str\"><v>x\r\ny\rz</v></c><c r=\"&#x42;1\" t=\"s&#x74;r\">"
                   "<v>b</v></c>")),
         "A1=x\ny\nz;B1=b"},
        {"CDATA, one section and two",
         Sheet(row("<c r=\"A1\"><v><![CDATA[12]]></v></c><c r=\"B1\" t=\"str\"><v><![CDATA[a]]>"
                   "<![CDATA[b]]></v></c>")),
         "A1=12;B1=a"},
        {"a Latin-1 declaration",
         Sheet(row(InlineCell("A1", "caf\xE9")), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
         "A1=caf" + e},
        {"a cp1252 declaration, taken as UTF-8",
         Sheet(row(InlineCell("A1", "caf" + e)),
               "<?xml version=\"1.0\" encoding=\"windows-1252\"?>"),
         "A1=caf" + e},
        {"characters XML forbids", Sheet(row(InlineCell("A1", "a\x01z"))), "A1=a\x01z"},
        {"an entity never declared", Sheet(row(InlineCell("A1", "a&nbsp;b"))), "A1=a&nbsp;b"},
        {"a document type",
         Sheet(row(InlineCell("A1", "x")), "<!DOCTYPE worksheet [<!ENTITY e \"v\">]>"),
         "damaged: The part \"xl/worksheets/sheet1.xml\" declares a document type; DTDs and "
         "entities are not accepted."},
        {"a bad cell before broken XML: the XML is reported",
         Sheet("<sheetData><row r=\"1\"><c r=\"1A\"><v>1</v></c></row><row></sheetData>"),
         "damaged: The part \"xl/worksheets/sheet1.xml\" is not valid XML (Start-end tags "
         "mismatch at offset 134)."},
        {"a bad cell in well-formed XML", Sheet(row("<c r=\"1A\"><v>1</v></c>")),
         "damaged: A cell reference \"1A\" is not valid."},
        {"cells after a bad one are not read",
         Sheet("<sheetData><row r=\"0\">" + InlineCell("A1", "x") + "</row></sheetData>"),
         "damaged: A row number \"0\" is out of range."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Summary(wbtest::Read(OneSheetPackage(c.xml))), c.expected) << c.what;
    }
}

}  // namespace
