#include "fuzz/ConfigLoaderInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunConfigLoaderInput(data, size);
    return 0;
}
