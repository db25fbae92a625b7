#include "workbook/Gsf.h"

#include <algorithm>
#include <mutex>

namespace wb::gsf {

void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        g_log_set_handler(
            "libgsf:msole", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK),
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        // libgsf hands GLib a ZIP entry's date even when no calendar holds it (day 0) and then
        // releases the null date it got back; only that complaint is dropped.
        g_log_set_handler(
            "GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
            [](const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
                if (message && g_str_has_prefix(message, "g_date_time_")) return;
                g_log_default_handler(domain, level, message, data);
            },
            nullptr);
    });
}

Ptr<GsfInput> MemoryInput(std::span<const std::byte> data) {
    InitOnce();
    return Ptr<GsfInput>(gsf_input_memory_new(reinterpret_cast<const guint8*>(data.data()),
                                              static_cast<gsf_off_t>(data.size()), FALSE));
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return g_ascii_tolower(x) == g_ascii_tolower(y);
           });
}

std::optional<std::vector<std::byte>> ReadChunked(GsfInput* input, size_t size) {
    constexpr size_t kChunk = 64 * 1024;
    std::vector<std::byte> out;
    while (out.size() < size) {
        const size_t at = out.size();
        const size_t n = std::min(kChunk, size - at);
        out.resize(at + n);
        if (!gsf_input_read(input, n, reinterpret_cast<guint8*>(out.data() + at)))
            return std::nullopt;
    }
    return out;
}

}  // namespace wb::gsf
