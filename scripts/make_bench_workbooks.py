#!/usr/bin/python3
"""Writes the benchmark's workbooks: 100,000 distinct text cells (25,000 rows of a key and three
captions) as xlsx (openpyxl) and as BIFF8 (xlwt).
Run: /usr/bin/python3 scripts/make_bench_workbooks.py <folder>
"""
import os
import sys

import openpyxl
import xlwt

ROWS = 25000


def row(r):
    return ["Key%05d.Caption" % r, "English caption %d" % r, "Légende française %d" % r,
            "Nederlands bijschrift %d" % r]


def main(out):
    os.makedirs(out, exist_ok=True)
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("captions")
    for r in range(ROWS):
        sheet.append(row(r))
    book.save(os.path.join(out, "text-100k.xlsx"))

    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("captions")
    for r in range(ROWS):
        for c, text in enumerate(row(r)):
            sheet.write(r, c, text)
    book.save(os.path.join(out, "text-100k.xls"))


if __name__ == "__main__":
    main(sys.argv[1])
