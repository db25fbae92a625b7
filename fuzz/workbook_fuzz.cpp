// Any bytes as a workbook file: the whole import into the translation table (the reader, then
// the fill with its link wrapping) either fills the table or throws the reader's own error.
#include <glib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "controls/GridExcelImport.h"
#include "rtl/Exceptions.h"
#include "workbook/Workbook.h"

// libgsf reports every broken archive on stderr as well; here that is only noise and slowness.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    g_log_set_writer_func(
        [](GLogLevelFlags, const GLogField*, gsize, gpointer) { return G_LOG_WRITER_HANDLED; },
        nullptr, nullptr);
    g_set_printerr_handler([](const gchar*) {});
    g_set_print_handler([](const gchar*) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        wb::Workbook book =
            wb::ReadWorkbook(std::span(reinterpret_cast<const std::byte*>(data), size));
        // The table as the window designs it.
        TAdvStringGrid grid("AdvStringGrid1");
        grid.SetColCount(5);
        grid.SetRowCount(10);
        TAdvGridExcelImport import("AdvGridExcelImport1");
        import.Grid = &grid;
        import.Fill(std::move(book.active));
        // Read back what the language handler reads, so that a bad cell is noticed here.
        size_t total = 0;
        for (int row = 0; row < std::min(grid.RowCount(), 64); ++row)
            for (int col = 0; col < 4; ++col) total += grid.Cells(col, row).size();
        (void)total;
    } catch (const rtl::Exception&) {
    }
    return 0;
}
