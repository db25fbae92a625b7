#pragma once
// BIFF workbooks: raw BIFF2-4 streams, BIFF5/BIFF8 in a compound file, Pocket Excel.
#include <span>

#include "workbook/Workbook.h"

namespace wb::biff {

// True when `data` starts like a raw BIFF record stream (no compound file around it): BIFF2-4
// worksheets, BIFF4W workbooks and Pocket Excel files.
bool LooksLikeRawBiff(std::span<const std::byte> data);

// Reads a raw BIFF2-4 (or BIFF4W) stream or a Pocket Excel file.
Workbook ReadRawBiff(std::span<const std::byte> data);

// Reads the "Workbook" (BIFF8) or "Book" (BIFF5) stream of a compound file.
Workbook ReadBiffStream(std::span<const std::byte> stream);

}  // namespace wb::biff
