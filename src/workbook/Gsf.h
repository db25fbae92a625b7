#pragma once
// What the compound-file and ZIP containers share of libgsf: ownership of its objects, its
// one-time set-up, and bounded reading.
#include <gsf/gsf.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wb::gsf {

struct Unref {
    void operator()(void* object) const {
        if (object) g_object_unref(object);
    }
};
template <typename T>
using Ptr = std::unique_ptr<T, Unref>;

struct ErrorHolder {
    GError* error = nullptr;
    ErrorHolder() = default;
    ErrorHolder(const ErrorHolder&) = delete;
    ErrorHolder& operator=(const ErrorHolder&) = delete;
    ~ErrorHolder() {
        if (error) g_error_free(error);
    }
    std::string Text() const { return error && error->message ? error->message : "unknown error"; }
};

// libgsf's set-up, once per process; its console warnings are silenced, since damage is
// reported through our exceptions.
void InitOnce();

// An input over `data`, which must outlive it; null when libgsf refuses.
Ptr<GsfInput> MemoryInput(std::span<const std::byte> data);

bool SameNameIgnoringCase(std::string_view a, std::string_view b);

// Reads `size` bytes in chunks, so that a lying size cannot make us reserve memory up front;
// nullopt when the input fails before that.
std::optional<std::vector<std::byte>> ReadChunked(GsfInput* input, size_t size);

}  // namespace wb::gsf
