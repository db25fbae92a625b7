#pragma once
// One shared string or shared formula can be repeated by a million cells; what a sheet's
// cells deliver together is bounded so that a small file cannot multiply itself into the
// machine's memory.
#include <cstddef>
#include <cstdint>

#include "rtl/Exceptions.h"

namespace wb {

inline constexpr size_t kMaxSheetText = size_t{256} * 1024 * 1024;

class TextBudget {
public:
    void Spend(size_t bytes) {
        if (bytes > kMaxSheetText - spent_) Exceeded();
        spent_ += bytes;
    }
    // `count` texts of `bytes` each; the count may lie far beyond what any sheet can hold.
    void Spend(uint64_t count, size_t bytes) {
        if (count != 0 && bytes > (kMaxSheetText - spent_) / count) Exceeded();
        spent_ += static_cast<size_t>(count) * bytes;
    }

private:
    [[noreturn]] static void Exceeded() {
        throw rtl::EWorkbookDamaged("The sheet's cells hold more text than a sheet can.");
    }
    size_t spent_ = 0;
};

}  // namespace wb
