#pragma once
// Imports the active sheet of a workbook file into a grid of text cells.
#include <string>

#include "controls/Grids.h"
#include "workbook/Workbook.h"

class TAdvGridExcelImport : public TObject {
public:
    explicit TAdvGridExcelImport(std::string name) : Name(std::move(name)) {}
    std::string Name;
    TAdvStringGrid* Grid = nullptr;
    int GridStartRow = 0;
    int GridStartCol = 0;

    // Reads the whole file, then fills the grid; every failure is raised before the grid is
    // touched. The file is opened for reading only and closed in every case.
    void Import(const std::string& fileName);
    // The filling step alone, for a workbook already read. Raises the reader's error, before
    // the grid is touched, when the text that the table would hold, links included, exceeds
    // what a sheet may hold.
    void Fill(wb::Sheet sheet);
};
