#pragma once
// ZIP packages (through libgsf), read with bounded inflation: the container of xlsx and xlsm.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

class ZipPackage {
public:
    // No part may inflate beyond kMaxPartSize, nor all parts read from one package together
    // beyond kMaxTotalSize: a small hostile file must not claim the machine's memory. An XML
    // part's parsed tree takes several times its size, so the bound is kept modest: a sheet of
    // a million rows is a few MiB.
    static constexpr size_t kMaxPartSize = size_t{64} * 1024 * 1024;
    static constexpr size_t kMaxTotalSize = size_t{256} * 1024 * 1024;

    // True when `data` begins like a ZIP archive (a local file header or an empty archive).
    static bool HasSignature(std::span<const std::byte> data);

    // Opens the archive held in `data` (which must outlive this object).
    // Throws rtl::EWorkbookDamaged when it is not a readable ZIP archive.
    explicit ZipPackage(std::span<const std::byte> data);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // Every file entry's full name ("xl/workbook.xml"), in archive order.
    std::vector<std::string> PartNames() const;

    // True when the archive holds a part of that name, matched as ReadPart matches it.
    bool HasPart(std::string_view name) const;

    // The inflated content of a part, its name matched without regard to ASCII case and
    // without a leading "/"; nullopt when there is none. Throws rtl::EWorkbookDamaged when
    // the entry is broken or inflates past the limits.
    std::optional<std::vector<std::byte>> ReadPart(std::string_view name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wb
