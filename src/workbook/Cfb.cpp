#include "workbook/Cfb.h"

#include <algorithm>
#include <array>

#include "rtl/Exceptions.h"
#include "workbook/Gsf.h"

namespace wb {

namespace {

// Nothing we read legitimately comes close; anything larger is a hostile size field.
constexpr gsf_off_t kMaxStreamSize = gsf_off_t{256} * 1024 * 1024;

constexpr std::array<unsigned char, 8> kSignature = {0xD0, 0xCF, 0x11, 0xE0,
                                                     0xA1, 0xB1, 0x1A, 0xE1};

using InputPtr = gsf::Ptr<GsfInput>;
using InfilePtr = gsf::Ptr<GsfInfile>;

// The child of `dir` named `name` (case ignored); null when there is none.
InputPtr ChildByName(GsfInfile* dir, std::string_view name) {
    const int count = gsf_infile_num_children(dir);
    for (int i = 0; i < count; ++i) {
        const char* childName = gsf_infile_name_by_index(dir, i);
        if (!childName || !gsf::SameNameIgnoringCase(childName, name)) continue;
        InputPtr child(gsf_infile_child_by_index(dir, i));
        if (!child) {
            throw rtl::EWorkbookDamaged("The compound file entry \"" + std::string(name) +
                                        "\" cannot be opened: its sector chain is broken.");
        }
        return child;
    }
    return nullptr;
}

// One read of the whole stream with no buffer of ours: libgsf hands back its own bytes, a
// pointer into the file when the sectors are contiguous. The size is the directory's, which
// libgsf has already bounded by the file's size, and a chain too short for it fails the read
// before anything is allocated.
CompoundFile::Stream ReadAll(InputPtr input, std::string_view name) {
    const gsf_off_t size = gsf_input_size(input.get());
    if (size < 0 || size > kMaxStreamSize) {
        throw rtl::EWorkbookDamaged("The compound file stream \"" + std::string(name) +
                                    "\" has an impossible size.");
    }
    if (size == 0) return {nullptr, {}};
    const guint8* bytes = gsf_input_read(input.get(), static_cast<size_t>(size), nullptr);
    if (!bytes) {
        throw rtl::EWorkbookDamaged("The compound file stream \"" + std::string(name) +
                                    "\" cannot be read: its sector chain is broken.");
    }
    const std::span view(reinterpret_cast<const std::byte*>(bytes), static_cast<size_t>(size));
    return {std::shared_ptr<void>(input.release(), gsf::Unref()), view};
}

}  // namespace

struct CompoundFile::Impl {
    InputPtr source;
    InfilePtr root;
};

bool CompoundFile::HasSignature(std::span<const std::byte> data) {
    if (data.size() < kSignature.size()) return false;
    return std::equal(
        kSignature.begin(), kSignature.end(), data.begin(),
        [](unsigned char a, std::byte b) { return a == std::to_integer<unsigned char>(b); });
}

CompoundFile::CompoundFile(std::span<const std::byte> data) : impl_(std::make_unique<Impl>()) {
    impl_->source = gsf::MemoryInput(data);
    if (!impl_->source) throw rtl::EWorkbookDamaged("The compound file cannot be opened.");
    gsf::ErrorHolder err;
    impl_->root.reset(gsf_infile_msole_new(impl_->source.get(), &err.error));
    if (!impl_->root) {
        throw rtl::EWorkbookDamaged("The compound file is damaged: " + err.Text());
    }
}

CompoundFile::~CompoundFile() = default;

std::vector<std::string> CompoundFile::RootNames() const {
    std::vector<std::string> names;
    const int count = gsf_infile_num_children(impl_->root.get());
    for (int i = 0; i < count; ++i) {
        const char* name = gsf_infile_name_by_index(impl_->root.get(), i);
        names.emplace_back(name ? name : "");
    }
    return names;
}

std::optional<std::vector<std::byte>> CompoundFile::ReadStream(std::string_view name) const {
    return ReadStream(std::vector<std::string>{std::string(name)});
}

std::optional<std::vector<std::byte>> CompoundFile::ReadStream(
    const std::vector<std::string>& path) const {
    const auto stream = OpenStream(path);
    if (!stream) return std::nullopt;
    return std::vector<std::byte>(stream->Bytes().begin(), stream->Bytes().end());
}

std::optional<CompoundFile::Stream> CompoundFile::OpenStream(std::string_view name) const {
    return OpenStream(std::vector<std::string>{std::string(name)});
}

std::optional<CompoundFile::Stream> CompoundFile::OpenStream(
    const std::vector<std::string>& path) const {
    if (path.empty()) return std::nullopt;
    InputPtr holder;  // keeps the current storage alive while we descend
    GsfInfile* dir = impl_->root.get();
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        InputPtr child = ChildByName(dir, path[i]);
        if (!child || !GSF_IS_INFILE(child.get()) ||
            gsf_infile_num_children(GSF_INFILE(child.get())) < 0) {
            return std::nullopt;
        }
        holder = std::move(child);
        dir = GSF_INFILE(holder.get());
    }
    InputPtr stream = ChildByName(dir, path.back());
    if (!stream) return std::nullopt;
    // A storage of that name is not a stream.
    if (GSF_IS_INFILE(stream.get()) && gsf_infile_num_children(GSF_INFILE(stream.get())) >= 0) {
        return std::nullopt;
    }
    return ReadAll(std::move(stream), path.back());
}

}  // namespace wb
