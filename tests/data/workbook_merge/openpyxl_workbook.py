#!/usr/bin/python3
"""An independent writer and reader of workbooks for the export tests (python3-openpyxl).

  openpyxl_workbook.py make PATH   writes a workbook with the sheets "Chart data" (with a chart of its
                                   cells), "Notes" (the active sheet) and "Animal" (as an earlier export
                                   left it), and two defined names
  openpyxl_workbook.py formulas PATH
                                   writes a workbook whose sheet "Summary" holds formulas that read the
                                   sheets "Animal" (B2 is 42) and "Pen" (one record), and give a text,
                                   a number, a yes/no value and an error, and =1+2
  openpyxl_workbook.py dump PATH   prints, as JSON, what the workbook holds: the sheets in tab order, the
                                   active sheet, every cell of "Notes" and "Chart data" with its value,
                                   type, number format and font, their merged ranges, column widths,
                                   comments, the charts and the series they draw, the defined names, the
                                   selected sheets, and the first cells of every other sheet
"""
import datetime
import json
import sys

import openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.comments import Comment
from openpyxl.styles import Font
from openpyxl.workbook.defined_name import DefinedName


def make(path):
    book = openpyxl.Workbook()
    chart_data = book.active
    chart_data.title = "Chart data"
    chart_data.append(["Pen", "Head"])
    for pen, head in (("North", 40), ("South", 55), ("East", 12.5)):
        chart_data.append([pen, head])
    chart = BarChart()
    chart.title = "Head per pen"
    chart.add_data(Reference(chart_data, min_col=2, min_row=1, max_row=4), titles_from_data=True)
    chart.set_categories(Reference(chart_data, min_col=1, min_row=2, max_row=4))
    chart_data.add_chart(chart, "D2")

    notes = book.create_sheet("Notes")
    notes["A1"] = "Notes on the pens"
    notes["A1"].font = Font(bold=True, color="FF0000")
    notes["A2"] = 41.5
    notes["B2"] = 0.1 + 0.2
    notes["C2"] = "=A2*2+B2"
    notes["A3"] = datetime.datetime(2024, 3, 5)
    notes["A3"].number_format = "yyyy-mm-dd"
    notes["B3"] = -3
    notes["C3"] = "  text with blanks  "
    notes["A5"] = "A merged range"
    notes.merge_cells("A5:C5")
    notes["B7"] = "A comment"
    notes["B7"].comment = Comment("Written by another program", "Tester")
    notes.column_dimensions["B"].width = 31.5
    book.active = 1
    notes.sheet_view.tabSelected = True   # as a spreadsheet program marks the active sheet

    animal = book.create_sheet("Animal")
    animal["A1"] = "AnimalRecord"
    animal["B1"] = "AnimalID"
    animal["A2"] = 99
    animal["B2"] = "old"

    book.defined_names.append(DefinedName("NotesTotal", attr_text="Notes!$A$2:$B$2"))
    book.defined_names.append(DefinedName("OldAnimals", attr_text="Animal!$A$2:$A$9"))
    book.save(path)


def formulas(path):
    book = openpyxl.Workbook()
    summary = book.active
    summary.title = "Summary"
    summary["A1"] = '=IFERROR(Animal!B2,"none")'
    summary["A2"] = "=COUNTA(Pen!A:A)-1"
    summary["A3"] = "=ISNUMBER(Pen!A2)"
    summary["A4"] = "=1/0"
    summary["A5"] = "=1+2"
    animal = book.create_sheet("Animal")
    animal.append(["AnimalRecord", "AnimalID"])
    animal.append([1, 42])
    pen = book.create_sheet("Pen")
    pen.append(["PenRecord"])
    pen.append([1])
    book.save(path)


def cell_text(cell):
    value = cell.value
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return ["date", value.isoformat()]
    if isinstance(value, float):
        return ["float", value.hex()]
    return [type(value).__name__, value]


def sheet_dump(sheet):
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            cells[cell.coordinate] = {
                "value": cell_text(cell),
                "type": cell.data_type,
                "format": cell.number_format,
                "bold": bool(cell.font.b),
                "colour": cell.font.color.rgb if cell.font.color is not None and isinstance(cell.font.color.rgb, str) else None,
                "comment": cell.comment.text if cell.comment else None,
            }
    widths = {key: dim.width for key, dim in sheet.column_dimensions.items() if dim.customWidth}
    charts = []
    for chart in sheet._charts:
        series = []
        for s in chart.series:
            series.append({"values": s.val.numRef.f if s.val and s.val.numRef else None,
                           "categories": s.cat.strRef.f if s.cat and s.cat.strRef else
                           (s.cat.numRef.f if s.cat and s.cat.numRef else None)})
        charts.append({"kind": chart.tagname, "series": series})
    return {"cells": cells, "merged": sorted(str(r) for r in sheet.merged_cells.ranges),
            "widths": widths, "charts": charts}


def dump(path):
    book = openpyxl.load_workbook(path)
    result = {"sheets": book.sheetnames, "active": book.active.title, "kept": {}, "first cells": {},
              "selected": [sheet.title for sheet in book.worksheets if sheet.sheet_view.tabSelected],
              "names": sorted((n.name, n.attr_text) for n in book.defined_names.definedName)}
    for sheet in book.worksheets:
        if sheet.title in ("Notes", "Chart data"):
            result["kept"][sheet.title] = sheet_dump(sheet)
        else:
            result["first cells"][sheet.title] = [cell_text(sheet["A1"]), cell_text(sheet["A2"]),
                                                  cell_text(sheet["B2"])]
    print(json.dumps(result, sort_keys=True))


if __name__ == "__main__":
    {"make": make, "formulas": formulas, "dump": dump}[sys.argv[1]](sys.argv[2])
