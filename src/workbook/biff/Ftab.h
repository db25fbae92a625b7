#pragma once
// The table of built-in worksheet and macro-sheet functions that formulas call by number.

namespace wb::biff {

struct FunctionInfo {
    const char* name;
    int fixedArgs;  // arguments of a ptgFunc call; negative when calls state their count
};

// Null for a number that names no function.
const FunctionInfo* FindFunction(unsigned index);

}  // namespace wb::biff
