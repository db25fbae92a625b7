#pragma once
// OLE2 compound files (through libgsf): the container of BIFF5/BIFF8 workbooks and of
// encrypted OOXML packages.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

class CompoundFile {
public:
    // True when `data` begins with the compound-file signature D0 CF 11 E0 A1 B1 1A E1.
    static bool HasSignature(std::span<const std::byte> data);

    // Opens the compound file held in `data` (which must outlive this object).
    // Throws rtl::EWorkbookDamaged when the container is broken.
    explicit CompoundFile(std::span<const std::byte> data);
    ~CompoundFile();
    CompoundFile(const CompoundFile&) = delete;
    CompoundFile& operator=(const CompoundFile&) = delete;

    // Names of the streams and storages at the root.
    std::vector<std::string> RootNames() const;

    // The whole content of a root stream, its name matched without regard to case;
    // nullopt when there is none. Throws rtl::EWorkbookDamaged when it cannot be read.
    std::optional<std::vector<std::byte>> ReadStream(std::string_view name) const;

    // The same for a stream at a path of storages, e.g. {"\x06" "DataSpaces", "DataSpaceMap"}.
    std::optional<std::vector<std::byte>> ReadStream(const std::vector<std::string>& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wb
