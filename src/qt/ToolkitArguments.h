#pragma once
// What Qt is given of the program's command line: the program's name alone. The tool reads no
// command line, and Qt's own options (-reverse, -style, -qwindowtitle and the like) would
// change the window. Qt keeps the count and the list for the life of the application object,
// which this must outlive.
#include <array>
#include <string>

namespace qtview {

class ToolkitArguments {
public:
    ToolkitArguments(int argc, char** argv) : name_(argc > 0 && argv[0] ? argv[0] : "") {
        values_[0] = name_.data();
    }
    ToolkitArguments(const ToolkitArguments&) = delete;
    ToolkitArguments& operator=(const ToolkitArguments&) = delete;

    int& Count() { return count_; }
    char** Values() { return values_.data(); }

private:
    std::string name_;
    int count_ = 1;
    std::array<char*, 2> values_{};  // the name, then the null that ends the list
};

}  // namespace qtview
