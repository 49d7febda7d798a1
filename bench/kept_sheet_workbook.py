#!/usr/bin/python3
"""The workbook of the exchange benchmark's kept-sheet cases (python3-openpyxl).

  kept_sheet_workbook.py formulas|values ROWS PATH
      writes a workbook whose one sheet "Kept" has ROWS rows of ten cells: a number in column A and, in
      B to J, formulas that read it (formulas) or the numbers those formulas give (values)
"""
import sys

import openpyxl


def main(kind, rows, path):
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet("Kept")
    for r in range(1, rows + 1):
        if kind == "formulas":
            sheet.append([r] + ["=A%d*%d" % (r, k) for k in range(2, 11)])
        else:
            sheet.append([r] + [r * k for k in range(2, 11)])
    book.save(path)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3])
