#pragma once
// One input of the loader fuzz target: the bytes as "config.ini", loaded into a fresh window
// whose translation table holds a few keys, in a private working folder.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "form/Unit1.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

// The private working folder, made the current directory on first use and removed at exit.
struct ConfigLoaderFolder {
    ConfigLoaderFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvanta-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        path = pattern;
        std::filesystem::current_path(path);
        rtl::SetSleepFunc([](unsigned) {});
        SetMessageBoxFunc([](TMsgKind, const std::string&, const std::string&) {});
    }
    ~ConfigLoaderFolder() {
        std::error_code ec;
        if (std::filesystem::current_path(ec) == path) std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

inline void RunConfigLoaderInput(const uint8_t* data, size_t size) {
    static ConfigLoaderFolder folder;
    std::filesystem::current_path(folder.path);

    std::ofstream("config.ini", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Unit1Initialization();
    TForm1 form;
    form.AdvStringGrid1.SetRowCount(3);
    form.AdvStringGrid1.SetCells(0, 1, "Label6.Caption");
    form.AdvStringGrid1.SetCells(2, 1, "statut");
    form.AdvStringGrid1.SetCells(0, 2, "com_grid");
    form.AdvStringGrid1.SetCells(3, 2, "pad");
    try {
        form.LoadConfig();
        form.Button3Click(&form.Button3);  // whatever was loaded must generate
    } catch (const rtl::Exception&) {
        // A bad count is the loader's one expected failure.
    }
}
