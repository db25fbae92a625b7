#pragma once
// HLINK records (BIFF8): the cell range and the link's target.
#include <span>

#include "workbook/Workbook.h"

namespace wb::biff {

// The hyperlink of an HLINK record body. Throws EWorkbookDamaged when the record is cut short.
Hyperlink ParseHyperlink(std::span<const std::byte> body);

}  // namespace wb::biff
