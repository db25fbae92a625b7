#include "workbook/Zip.h"

#include <algorithm>

#include "rtl/Exceptions.h"
#include "workbook/Gsf.h"

namespace wb {

namespace {

// Nested folders deeper than this hold no spreadsheet part; stop descending.
constexpr int kMaxDepth = 32;

template <typename T>
using GPtr = gsf::Ptr<T>;

struct Entry {
    std::string name;
    std::vector<int> indexPath;  // child index at each folder level
};

bool IsFolder(GsfInput* input) {
    return GSF_IS_INFILE(input) && gsf_infile_num_children(GSF_INFILE(input)) >= 0;
}

void Collect(GsfInfile* dir, const std::string& prefix, std::vector<int>& indexPath,
             std::vector<Entry>& out) {
    if (static_cast<int>(indexPath.size()) >= kMaxDepth) return;
    const int count = gsf_infile_num_children(dir);
    for (int i = 0; i < count; ++i) {
        const char* rawName = gsf_infile_name_by_index(dir, i);
        std::string name = prefix + (rawName ? rawName : "");
        // Some writers separate folders with a backslash; libgsf leaves such a name whole.
        std::replace(name.begin(), name.end(), '\\', '/');
        GPtr<GsfInput> child(gsf_infile_child_by_index(dir, i));
        if (!child) continue;  // reported when the part is read
        indexPath.push_back(i);
        if (IsFolder(child.get())) {
            Collect(GSF_INFILE(child.get()), name + "/", indexPath, out);
        } else {
            out.push_back({name, indexPath});
        }
        indexPath.pop_back();
    }
}

[[noreturn]] void Damaged(const std::string& what) {
    throw rtl::EWorkbookDamaged(what);
}

}  // namespace

struct ZipPackage::Impl {
    size_t archiveSize = 0;
    GPtr<GsfInput> source;
    GPtr<GsfInfile> root;
    std::vector<Entry> entries;
    mutable size_t totalRead = 0;
};

bool ZipPackage::HasSignature(std::span<const std::byte> data) {
    if (data.size() < 4) return false;
    auto at = [&](size_t i) { return std::to_integer<unsigned char>(data[i]); };
    return at(0) == 'P' && at(1) == 'K' &&
           ((at(2) == 3 && at(3) == 4) || (at(2) == 5 && at(3) == 6));
}

ZipPackage::ZipPackage(std::span<const std::byte> data) : impl_(std::make_unique<Impl>()) {
    impl_->archiveSize = data.size();
    impl_->source = gsf::MemoryInput(data);
    if (!impl_->source) Damaged("The ZIP package cannot be opened.");
    gsf::ErrorHolder err;
    impl_->root.reset(gsf_infile_zip_new(impl_->source.get(), &err.error));
    if (!impl_->root) Damaged("The ZIP package is damaged: " + err.Text());
    std::vector<int> indexPath;
    Collect(impl_->root.get(), "", indexPath, impl_->entries);
}

ZipPackage::~ZipPackage() = default;

std::vector<std::string> ZipPackage::PartNames() const {
    std::vector<std::string> names;
    names.reserve(impl_->entries.size());
    for (const Entry& e : impl_->entries) names.push_back(e.name);
    return names;
}

namespace {

std::vector<Entry>::const_iterator FindEntry(const std::vector<Entry>& entries,
                                             std::string_view name) {
    if (!name.empty() && name.front() == '/') name.remove_prefix(1);
    return std::find_if(entries.begin(), entries.end(),
                        [&](const Entry& e) { return gsf::SameNameIgnoringCase(e.name, name); });
}

}  // namespace

bool ZipPackage::HasPart(std::string_view name) const {
    return FindEntry(impl_->entries, name) != impl_->entries.end();
}

namespace {

// The entry's input, opened level by level along its index path.
GPtr<GsfInput> OpenEntry(GsfInfile* root, const Entry& entry) {
    GPtr<GsfInput> holder;
    GsfInfile* dir = root;
    for (size_t level = 0; level < entry.indexPath.size(); ++level) {
        GPtr<GsfInput> child(gsf_infile_child_by_index(dir, entry.indexPath[level]));
        if (!child) Damaged("The ZIP entry \"" + entry.name + "\" cannot be opened.");
        holder = std::move(child);
        if (level + 1 < entry.indexPath.size()) dir = GSF_INFILE(holder.get());
    }
    return holder;
}

[[noreturn]] void TooLarge(const std::string& name) {
    Damaged("The ZIP entry \"" + name + "\" inflates beyond the size allowed.");
}

[[noreturn]] void NotInflated(const std::string& name) {
    Damaged("The ZIP entry \"" + name + "\" is damaged and cannot be inflated.");
}

}  // namespace

std::optional<std::vector<std::byte>> ZipPackage::ReadPart(std::string_view name) const {
    const auto found = FindEntry(impl_->entries, name);
    if (found == impl_->entries.end()) return std::nullopt;
    const GPtr<GsfInput> input = OpenEntry(impl_->root.get(), *found);
    // The size comes from the archive's own directory: bound it before reading, and read in
    // chunks so a lying size cannot make us reserve memory up front.
    const gsf_off_t declared = gsf_input_size(input.get());
    if (declared < 0 || static_cast<uint64_t>(declared) > kMaxPartSize ||
        static_cast<uint64_t>(declared) > kMaxTotalSize - impl_->totalRead) {
        TooLarge(found->name);
    }
    auto out = gsf::ReadChunked(input.get(), static_cast<size_t>(declared));
    if (!out) NotInflated(found->name);
    impl_->totalRead += out->size();
    return out;
}

std::optional<ZipPackage::PartReader> ZipPackage::OpenPart(std::string_view name) const {
    const auto found = FindEntry(impl_->entries, name);
    if (found == impl_->entries.end()) return std::nullopt;
    GPtr<GsfInput> input = OpenEntry(impl_->root.get(), *found);
    // libgsf inflates no further than the directory's size, so bounding that bounds the work.
    const gsf_off_t declared = gsf_input_size(input.get());
    if (declared < 0 ||
        (static_cast<uint64_t>(declared) > kMaxPartSize &&
         static_cast<uint64_t>(declared) / kMaxInflationRatio > impl_->archiveSize)) {
        TooLarge(found->name);
    }
    return PartReader(std::shared_ptr<void>(input.release(), gsf::Unref()), found->name,
                      static_cast<size_t>(declared));
}

ZipPackage::PartReader::PartReader(std::shared_ptr<void> input, std::string name, size_t size)
    : input_(std::move(input)), name_(std::move(name)), left_(size) {}

size_t ZipPackage::PartReader::Read(std::span<std::byte> into) {
    const size_t n = std::min(into.size(), left_);
    if (n == 0) return 0;
    if (!gsf_input_read(static_cast<GsfInput*>(input_.get()), n,
                        reinterpret_cast<guint8*>(into.data()))) {
        NotInflated(name_);
    }
    left_ -= n;
    return n;
}

}  // namespace wb
