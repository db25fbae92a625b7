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

    // A stream's bytes, valid while this object lives: a view into the file itself where its
    // sectors follow one another, else the one buffer libgsf assembled them into.
    class Stream {
    public:
        Stream(std::shared_ptr<void> holder, std::span<const std::byte> bytes)
            : holder_(std::move(holder)), bytes_(bytes) {}
        std::span<const std::byte> Bytes() const { return bytes_; }

    private:
        std::shared_ptr<void> holder_;  // the libgsf input that owns an assembled buffer
        std::span<const std::byte> bytes_;
    };

    // The whole content of a root stream, its name matched without regard to case, without
    // a copy; nullopt when there is none. Throws rtl::EWorkbookDamaged when it cannot be read.
    std::optional<Stream> OpenStream(std::string_view name) const;
    std::optional<Stream> OpenStream(const std::vector<std::string>& path) const;

    // The same, copied out.
    std::optional<std::vector<std::byte>> ReadStream(std::string_view name) const;

    // The same for a stream at a path of storages, e.g. {"\x06" "DataSpaces", "DataSpaceMap"}.
    std::optional<std::vector<std::byte>> ReadStream(const std::vector<std::string>& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wb
