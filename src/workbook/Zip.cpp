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

std::optional<std::vector<std::byte>> ZipPackage::ReadPart(std::string_view name) const {
    const auto found = FindEntry(impl_->entries, name);
    if (found == impl_->entries.end()) return std::nullopt;

    GPtr<GsfInput> holder;
    GsfInfile* dir = impl_->root.get();
    GsfInput* input = nullptr;
    for (size_t level = 0; level < found->indexPath.size(); ++level) {
        GPtr<GsfInput> child(gsf_infile_child_by_index(dir, found->indexPath[level]));
        if (!child) Damaged("The ZIP entry \"" + found->name + "\" cannot be opened.");
        holder = std::move(child);
        input = holder.get();
        if (level + 1 < found->indexPath.size()) dir = GSF_INFILE(input);
    }
    // The size comes from the archive's own directory: bound it before reading, and read in
    // chunks so a lying size cannot make us reserve memory up front.
    const gsf_off_t declared = gsf_input_size(input);
    if (declared < 0 || static_cast<uint64_t>(declared) > kMaxPartSize ||
        static_cast<uint64_t>(declared) > kMaxTotalSize - impl_->totalRead) {
        Damaged("The ZIP entry \"" + found->name + "\" inflates beyond the size allowed.");
    }
    auto out = gsf::ReadChunked(input, static_cast<size_t>(declared));
    if (!out) Damaged("The ZIP entry \"" + found->name + "\" is damaged and cannot be inflated.");
    impl_->totalRead += out->size();
    return out;
}

}  // namespace wb
