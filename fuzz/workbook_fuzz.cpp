// Any bytes as a workbook file: the reader either returns or throws its own error.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <span>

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
        const wb::Workbook book =
            wb::ReadWorkbook(std::span(reinterpret_cast<const std::byte*>(data), size));
        // Touch what the import reads so that a bad cell is noticed here.
        size_t total = book.active.name.size();
        for (const wb::CellText& cell : book.active.cells) total += cell.text.size() + cell.row;
        for (const wb::Hyperlink& link : book.active.hyperlinks) total += link.target.size();
        (void)total;
    } catch (const rtl::Exception&) {
    }
    return 0;
}
