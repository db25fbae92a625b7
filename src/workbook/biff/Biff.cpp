#include "workbook/biff/Biff.h"

#include "rtl/Exceptions.h"

namespace wb::biff {

bool LooksLikeRawBiff(std::span<const std::byte>) { return false; }

Workbook ReadRawBiff(std::span<const std::byte>) { throw rtl::EWorkbookError::NotSupported(); }

Workbook ReadBiffStream(std::span<const std::byte>) { throw rtl::EWorkbookError::NotSupported(); }

}  // namespace wb::biff
