#!/usr/bin/python3
"""Writes the translation workbook (Excel 97-2003) from its text table.

Usage: make_translation.py data/traduction.tsv data/traduction.xls
The table is UTF-8, tab-separated: a header row, then key, English, French, Dutch.
"""
import sys

import xlwt


def main(source, target):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("traduction")
    with open(source, encoding="utf-8") as f:
        for r, line in enumerate(f.read().splitlines()):
            for c, text in enumerate(line.split("\t")):
                sheet.write(r, c, text)
    sheet.col(0).width = 256 * 36
    for c in (1, 2, 3):
        sheet.col(c).width = 256 * 60
    book.save(target)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
