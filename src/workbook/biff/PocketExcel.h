#pragma once
// Pocket Excel (.pxl) workbooks: BIFF-like records with a one-byte record number.
#include <span>

#include "workbook/Workbook.h"

namespace wb::biff {

bool LooksLikePocketExcel(std::span<const std::byte> data);
Workbook ReadPocketExcel(std::span<const std::byte> data);

}  // namespace wb::biff
