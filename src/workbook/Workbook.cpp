#include "workbook/Workbook.h"

#include "rtl/Exceptions.h"

namespace wb {

Workbook ReadWorkbook(std::span<const std::byte> data) {
    if (data.empty()) throw rtl::EWorkbookError::ZeroBytes();
    throw rtl::EWorkbookError::NotSupported();
}

}  // namespace wb
