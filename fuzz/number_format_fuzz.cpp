#include "fuzz/NumberFormatInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunNumberFormatInput(data, size);
    return 0;
}
