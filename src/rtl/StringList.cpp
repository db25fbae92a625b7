#include "rtl/StringList.h"

#include "rtl/Exceptions.h"
#include "rtl/FileSystem.h"
#include "rtl/TextCodec.h"

namespace rtl {

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string TStringList::Strings(int i) const {
    return i >= 0 && i < Count() ? lines_[static_cast<size_t>(i)] : std::string();
}

void TStringList::Append(std::string line) {
    lines_.push_back(std::move(line));
    Changed();
}

void TStringList::Delete(int i) {
    if (i < 0 || i >= Count()) return;
    lines_.erase(lines_.begin() + i);
    Changed();
}

void TStringList::Clear() {
    lines_.clear();
    Changed();
}

void TStringList::Assign(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    Changed();
}

std::string TStringList::Text() const {
    std::string text;
    for (const auto& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void TStringList::SetText(std::string_view text) {
    Assign(SplitLines(text));
}

void TStringList::LoadFromFile(const std::string& fileName) {
    SetText(DecodeText(ReadWholeFile(fileName)));
}

}  // namespace rtl
