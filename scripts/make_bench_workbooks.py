#!/usr/bin/python3
"""Writes the benchmark's workbooks of distinct text cells, as xlsx (openpyxl) and as BIFF8 (xlwt):
text-100k: 25,000 rows of a key and three captions; text-1m: 62,500 rows of 16 such columns
(xlwt writes at most 65,536 rows, so a million cells must be wide).
Run: /usr/bin/python3 scripts/make_bench_workbooks.py <folder> [100k|1m ...]
"""
import os
import sys

import openpyxl
import xlwt

SIZES = {"100k": (25000, 4), "1m": (62500, 16)}


def row(r, cols):
    base = ["Key%05d.Caption" % r, "English caption %d" % r, "Légende française %d" % r,
            "Nederlands bijschrift %d" % r]
    # Past the first four columns, the group number keeps every text distinct.
    return [base[c % 4] if c < 4 else "%s/%d" % (base[c % 4], c // 4) for c in range(cols)]


def write(out, name, rows, cols):
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("captions")
    for r in range(rows):
        sheet.append(row(r, cols))
    book.save(os.path.join(out, "text-%s.xlsx" % name))

    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("captions")
    for r in range(rows):
        for c, text in enumerate(row(r, cols)):
            sheet.write(r, c, text)
    book.save(os.path.join(out, "text-%s.xls" % name))


def main(out, names):
    os.makedirs(out, exist_ok=True)
    for name in names or SIZES:
        write(out, name, *SIZES[name])


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
