#pragma once
// Office Open XML spreadsheet packages (xlsx, xlsm; transitional and strict).
#include <cstddef>
#include <span>

#include "workbook/Workbook.h"

namespace wb::ooxml {

// Reads the ZIP package in `data`. Throws rtl::EWorkbookError::NotSupported() when the
// package holds no SpreadsheetML workbook (xlsb, other documents) and rtl::EWorkbookDamaged
// when the package or one of the parts needed is broken.
Workbook ReadPackage(std::span<const std::byte> data);

}  // namespace wb::ooxml
