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
    // No part read whole may inflate beyond kMaxPartSize, nor all such parts of one package
    // together beyond kMaxTotalSize: a small hostile file must not claim the machine's memory.
    // An XML part's parsed tree takes several times its size, so the bound is kept modest.
    static constexpr size_t kMaxPartSize = size_t{64} * 1024 * 1024;
    static constexpr size_t kMaxTotalSize = size_t{256} * 1024 * 1024;
    // A part read piece by piece holds no more than a piece in memory, so it may be larger, but
    // not out of all proportion to the archive that holds its compressed bytes: a legitimate
    // sheet deflates to a twentieth or so, a zip bomb to a thousandth.
    static constexpr size_t kMaxInflationRatio = 100;

    // A part read piece by piece.
    class PartReader {
    public:
        PartReader(std::shared_ptr<void> input, std::string name, size_t size);
        // Inflates the next bytes into `into`; the count given, 0 at the end of the part.
        // Throws rtl::EWorkbookDamaged when the entry cannot be inflated.
        size_t Read(std::span<std::byte> into);

    private:
        std::shared_ptr<void> input_;  // the libgsf input of the entry
        std::string name_;
        size_t left_;
    };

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

    // The same part opened to be read piece by piece, within kMaxInflationRatio rather than
    // kMaxPartSize; it does not count towards kMaxTotalSize.
    std::optional<PartReader> OpenPart(std::string_view name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wb
