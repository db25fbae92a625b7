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

inline void RunConfigLoaderInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvanta-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::filesystem::current_path(pattern);
        rtl::SetSleepFunc([](unsigned) {});
        SetMessageBoxFunc([](TMsgKind, const std::string&, const std::string&) {});
        return true;
    }();
    (void)ready;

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
