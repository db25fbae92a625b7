#include "workbook/biff/Formula.h"

#include <gtest/gtest.h>

#include <random>

#include "workbook/BiffTestStream.h"

namespace {

using bifftest::Body;
using wb::biff::DecompileFormula;
using wb::biff::FormulaEnv;
using wb::biff::SupBook;

struct Case {
    const char* what;
    Body tokens;
    std::string text;
    Body extra = {};
    uint32_t row = 0, col = 0;
};

FormulaEnv Env8() {
    FormulaEnv env;
    env.biff = 8;
    env.names = {"Rate", "Total"};
    env.sheetNames = {"Sheet1", "My Sheet", "Data"};
    env.supBooks.push_back(SupBook{SupBook::Kind::Self, {}, {}, {}});
    env.supBooks.push_back(SupBook{SupBook::Kind::AddIn, {}, {}, {"EDATE", "_xlfn.IFERROR"}});
    env.supBooks.push_back(
        SupBook{SupBook::Kind::External, "C:\\dir\\Other.xls", {"Prices"}, {"Margin"}});
    env.xti = {{0, 1, 1}, {0, 0, 2}, {0, -1, -1}, {2, 0, 0}, {1, -2, -2}, {0, -2, -2}};
    return env;
}

// Cell A1-style operands of BIFF8: ptgRef with the relative flags of both parts.
Body Ref8(unsigned row, unsigned col, bool rowRel = true, bool colRel = true) {
    return Body().U8(0x24).U16(row).U16(col | (rowRel ? 0x8000 : 0) | (colRel ? 0x4000 : 0));
}
Body Area8(unsigned r1, unsigned r2, unsigned c1, unsigned c2) {
    return Body().U8(0x25).U16(r1).U16(r2).U16(c1 | 0xC000).U16(c2 | 0xC000);
}
Body Int(unsigned v) {
    return Body().U8(0x1E).U16(v);
}
Body Str(std::string_view s) {
    return Body().U8(0x17).U8(s.size()).U8(0).Raw(s);
}
Body FuncVar(unsigned argc, unsigned index) {
    return Body().U8(0x42).U8(argc).U16(index);
}
Body Cat(std::initializer_list<Body> parts) {
    Body out;
    for (const auto& p : parts) out.Raw(p.Data());
    return out;
}

void Check(const FormulaEnv& env, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(DecompileFormula(c.tokens.Data(), c.extra.Data(), env, c.row, c.col), c.text)
            << c.what;
    }
}

TEST(BiffFormulaTest, OperandsAndOperatorsOfBiff8) {
    Check(
        Env8(),
        {
            {"area in a function", Cat({Area8(0, 1, 0, 1), FuncVar(1, 4)}), "SUM(A1:B2)"},
            {"absolute parts",
             Cat({Ref8(0, 0, false, false), Ref8(1, 1, false, true), Body().U8(0x03)}), "$A$1+B$2"},
            {"column absolute", Ref8(9, 27, true, false), "$AB10"},
            {"quotes doubled", Str("a\"b"), "\"a\"\"b\""},
            {"UTF-16 string", Body().U8(0x17).U8(2).U8(1).U16(0xE9).U16(0x20AC),
             "\"\xC3\xA9\xE2\x82\xAC\""},
            {"operators as stored, parentheses from ptgParen",
             Cat({Ref8(0, 0), Body().U8(0x15).U8(0x13), Int(2), Body().U8(0x14).U8(0x07)}),
             "-(A1)^2%"},
            {"comparison and concatenation",
             Cat({Ref8(0, 0), Str("x"), Body().U8(0x08), Int(3), Body().U8(0x0E)}), "A1&\"x\"<>3"},
            {"missing argument", Cat({Ref8(0, 0), Body().U8(0x16), Int(1), FuncVar(3, 1)}),
             "IF(A1,,1)"},
            {"constants",
             Cat({Body().U8(0x1D).U8(1), Body().U8(0x1C).U8(0x07), Body().U8(0x1F).F64(1.5),
                  Body().U8(0x1F).F64(1e20), FuncVar(4, 0)}),
             "COUNT(TRUE,#DIV/0!,1.5,1E+20)"},
            {"fixed-argument functions", Cat({Ref8(0, 0), Int(2), Body().U8(0x41).U16(27)}),
             "ROUND(A1,2)"},
            {"function without arguments", Body().U8(0x41).U16(19), "PI()"},
            {"defined names",
             Cat({Body().U8(0x23).U16(2).U16(0), Body().U8(0x43).U16(1).U16(0), Body().U8(0x05)}),
             "Total*Rate"},
            {"unknown name", Body().U8(0x23).U16(9).U16(0), "#NAME?"},
            {"whole column and whole row",
             Cat({Body().U8(0x25).U16(0).U16(0xFFFF).U16(0xC000).U16(0xC001),
                  Body().U8(0x25).U16(4).U16(4).U16(0x8000).U16(0x80FF), Body().U8(0x0F)}),
             "A:B 5:5"},
            {"IF with its jumps",
             Cat({Ref8(0, 0), Int(0), Body().U8(0x0D), Body().U8(0x19).U8(0x02).U16(9), Str("yes"),
                  Body().U8(0x19).U8(0x08).U16(7), Str("no"), Body().U8(0x19).U8(0x08).U16(3),
                  FuncVar(3, 1)}),
             "IF(A1>0,\"yes\",\"no\")"},
            {"CHOOSE skips its jump table",
             Cat({Int(1), Body().U8(0x19).U8(0x04).U16(2).U16(8).U16(14).U16(20), Str("x"),
                  Body().U8(0x19).U8(0x08).U16(9), Str("y"), Body().U8(0x19).U8(0x08).U16(3),
                  FuncVar(3, 100)}),
             "CHOOSE(1,\"x\",\"y\")"},
            {"SUM of one argument", Cat({Area8(0, 2, 0, 0), Body().U8(0x19).U8(0x10).U16(0)}),
             "SUM(A1:A3)"},
            {"stored blanks",
             Cat({Ref8(0, 0), Body().U8(0x19).U8(0x40).U16(0x0100), Int(1),
                  Body().U8(0x19).U8(0x40).U16(0x0200), Body().U8(0x03)}),
             "A1  + 1"},
            {"blanks around parentheses",
             Cat({Ref8(0, 0), Body().U8(0x19).U8(0x40).U16(0x0102),
                  Body().U8(0x19).U8(0x40).U16(0x0104), Body().U8(0x15)}),
             " (A1 )"},
            {"memory tokens keep their sub-expression",
             Cat({Body().U8(0x29).U16(19), Area8(0, 1, 0, 1), Area8(0, 1, 2, 3), Body().U8(0x10),
                  Body().U8(0x15), FuncVar(1, 4)}),
             "SUM((A1:B2,C1:D2))"},
            {"array constant", Body().U8(0x60).U32(0).U16(0).U8(0), "{1,\"a\";TRUE,#N/A}",
             Body()
                 .U8(1)
                 .U16(1)
                 .U8(1)
                 .F64(1)
                 .U8(2)
                 .U16(1)
                 .U8(0)
                 .Raw("a")
                 .U8(4)
                 .U8(1)
                 .U32(0)
                 .U16(0)
                 .U8(0)
                 .U8(0x10)
                 .U8(0x2A)
                 .U32(0)
                 .U16(0)
                 .U8(0)},
        });
}

TEST(BiffFormulaTest, ReferencesOutsideTheSheet) {
    Check(
        Env8(),
        {
            {"other sheet, quoted", Body().U8(0x3A).U16(0).U16(0).U16(0xC000), "'My Sheet'!A1"},
            {"sheet range", Body().U8(0x3B).U16(1).U16(0).U16(1).U16(0xC000).U16(0xC001),
             "Sheet1:Data!A1:B2"},
            {"deleted sheet", Body().U8(0x3A).U16(2).U16(0).U16(0xC000), "#REF!A1"},
            {"external workbook", Body().U8(0x3A).U16(3).U16(2).U16(2),
             "'[C:\\dir\\Other.xls]Prices'!$C$3"},
            {"reference error on a sheet", Body().U8(0x3C).U16(0).U16(0).U16(0),
             "'My Sheet'!#REF!"},
            {"add-in function by name",
             Cat({Body().U8(0x39).U16(4).U16(1).U16(0), Ref8(0, 0), Int(1), FuncVar(3, 255)}),
             "EDATE(A1,1)"},
            {"newer function shown without its prefix",
             Cat({Body().U8(0x39).U16(4).U16(2).U16(0), Ref8(0, 0), Int(0), FuncVar(3, 255)}),
             "IFERROR(A1,0)"},
            {"external name", Body().U8(0x39).U16(3).U16(1).U16(0), "[C:\\dir\\Other.xls]!Margin"},
            {"workbook name through the own workbook", Body().U8(0x39).U16(5).U16(2).U16(0),
             "Total"},
        });
}

TEST(BiffFormulaTest, RelativeTokensOfSharedFormulasFollowTheCell) {
    Check(Env8(),
          {
              {"one row up, one column right",
               Body().U8(0x2C).U16(0xFFFF).U16(0xC001),
               "E10",
               {},
               10,
               3},
              {"absolute parts stay", Body().U8(0x2C).U16(4).U16(0x0002), "$C$5", {}, 10, 3},
              {"area", Body().U8(0x2D).U16(0).U16(2).U16(0xC000).U16(0x4001), "D11:E$3", {}, 10, 3},
              {"wraps at the first row",
               Body().U8(0x2C).U16(0xFFFE).U16(0x8000),
               "$A65535",
               {},
               0,
               0},
          });
}

TEST(BiffFormulaTest, OlderTokenLayouts) {
    FormulaEnv env5 = Env8();
    env5.biff = 5;
    wb::biff::CodepageDecoder cp1252(1252);
    env5.decoder = &cp1252;
    Check(env5, {
                    {"3-byte references",
                     Cat({Body().U8(0x24).U16(0x0000).U8(0), Body().U8(0x24).U16(0xC001).U8(1),
                          Body().U8(0x03)}),
                     "$A$1+B2"},
                    {"6-byte area",
                     Cat({Body().U8(0x25).U16(0xC000).U16(0xC001).U8(0).U8(1), FuncVar(1, 4)}),
                     "SUM(A1:B2)"},
                    {"code page string", Body().U8(0x17).U8(2).U8(0xE9).U8(0x80),
                     "\"\xC3\xA9\xE2\x82\xAC\""},
                    {"3-D reference",
                     Body().U8(0x3A).U16(0xFFFF).U32(0).U32(0).U16(1).U16(1).U16(0xC000).U8(0),
                     "'My Sheet'!A1"},
                    {"shared formula offsets", Body().U8(0x2C).U16(0xFFFF).U8(1), "E10", {}, 10, 3},
                    {"name", Cat({Body().U8(0x23).U16(1), Body().U32(0).U32(0).U32(0)}), "Rate"},
                });
    FormulaEnv env2 = env5;
    env2.biff = 2;
    Check(
        env2,
        {
            {"one-byte function numbers",
             Cat({Body().U8(0x24).U16(0xC000).U8(0), Int(2), Body().U8(0x41).U8(27),
                  Body().U8(0x24).U16(0xC000).U8(1), Body().U8(0x42).U8(1).U8(4), Body().U8(0x03)}),
             "ROUND(A1,2)+SUM(B1)"},
            {"one-byte attribute data",
             Cat({Body().U8(0x25).U16(0xC000).U16(0xC002).U8(0).U8(0),
                  Body().U8(0x19).U8(0x10).U8(0)}),
             "SUM(A1:A3)"},
        });
}

TEST(BiffFormulaTest, DamagedTokensGiveTheTextReadSoFar) {
    const FormulaEnv env = Env8();
    Check(env,
          {
              {"unknown token", Cat({Ref8(0, 0), Body().U8(0x98)}), "A1"},
              {"cut inside a number", Cat({Ref8(0, 0), Body().U8(0x1F).U16(1)}), "A1"},
              {"operator without operands", Body().U8(0x03), "+"},
              {"array without its data", Body().U8(0x20).U32(0).U16(0).U8(0), ""},
              {"function of more arguments than pushed", Cat({Int(1), FuncVar(5, 4)}), "SUM(1)"},
              {"empty", Body(), ""},
          });
    // Whatever the bytes, the decompiler returns.
    std::mt19937 random(20240611);
    for (int i = 0; i < 3000; ++i) {
        bifftest::Bytes tokens(random() % 48), extra(random() % 24);
        for (auto& b : tokens) b = std::byte(random() & 0xFF);
        for (auto& b : extra) b = std::byte(random() & 0xFF);
        for (int biff : {2, 3, 4, 5, 8}) {
            FormulaEnv e = env;
            e.biff = biff;
            (void)DecompileFormula(tokens, extra, e, random() & 0xFFFF, random() & 0xFF);
        }
    }
}

}  // namespace
