#pragma once
// Turns BIFF formula tokens (reverse Polish) back into the text a user typed.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "workbook/biff/Text.h"

namespace wb::biff {

// A workbook referenced by 3-D references and external names (BIFF8 SUPBOOK).
struct SupBook {
    enum class Kind { Self, AddIn, External } kind = Kind::Self;
    std::string path;                 // external workbooks
    std::vector<std::string> sheets;  // external workbooks
    std::vector<std::string> names;   // EXTERNNAME records that follow
};

// One entry of the BIFF8 EXTERNSHEET table.
struct XtiEntry {
    uint16_t supBook = 0;
    int16_t firstSheet = 0;
    int16_t lastSheet = 0;
};

// One BIFF5 EXTERNSHEET record with the EXTERNNAME records that follow it.
struct ExternSheet5 {
    std::string text;  // the sheet's or workbook's name as shown in a reference
    std::vector<std::string> names;
};

// What a formula refers to outside itself.
struct FormulaEnv {
    int biff = 8;                              // 2, 3, 4, 5 or 8
    const CodepageDecoder* decoder = nullptr;  // 8-bit strings of BIFF2-5
    std::vector<std::string> names;            // NAME records, in order
    std::vector<std::string> sheetNames;       // BOUNDSHEET order
    std::vector<SupBook> supBooks;
    std::vector<XtiEntry> xti;
    std::vector<ExternSheet5> externSheets;
};

// The formula text without its leading "=". `tokens` are the parsed expression, `extra` the
// bytes after it (array constants). `row`/`col` locate the cell for relative tokens (ptgRefN
// and ptgAreaN of shared formulas). Never throws: damaged or unknown tokens end the text
// with the best rendering of what was read.
std::string DecompileFormula(std::span<const std::byte> tokens, std::span<const std::byte> extra,
                             const FormulaEnv& env, uint32_t row, uint32_t col);

// Text of a BIFF error code ("#DIV/0!", ...).
std::string ErrorText(uint8_t code);

// "A1" style name of a cell, counted from 0.
std::string CellName(uint32_t row, uint32_t col, bool rowAbsolute = false,
                     bool colAbsolute = false);

}  // namespace wb::biff
