#pragma once
// A list of text lines, as memos and the loader hold them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

class TStringList {
public:
    int Count() const { return static_cast<int>(lines_.size()); }
    // Line i counted from 0; an index outside the list reads as an empty text.
    std::string Strings(int i) const;
    const std::vector<std::string>& Lines() const { return lines_; }

    void Append(std::string line);
    void Add(std::string line) { Append(std::move(line)); }
    void Delete(int i);
    void Clear();
    void Assign(std::vector<std::string> lines);

    // The whole text: every line followed by CR LF.
    std::string Text() const;
    // Replaces the lines with those of `text`: CR LF, a lone CR and a lone LF each end a line;
    // a break at the very end starts no further line.
    void SetText(std::string_view text);

    // Reads the whole file as text (BOM: UTF-8, UTF-16 LE/BE; else Windows-1252). Raises
    // EFOpenError when the file cannot be opened or read.
    void LoadFromFile(const std::string& fileName);

    // Runs after every change; memos use it to show their lines.
    std::function<void()> OnChange;

private:
    void Changed() {
        if (OnChange) OnChange();
    }
    std::vector<std::string> lines_;
};

// Splits text into lines by the rule of TStringList::SetText.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace rtl
