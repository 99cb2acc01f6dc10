#!/usr/bin/env python3
"""Writes the workbooks the courier-cost tests read, into the folder given as argument.

costs.xlsx      sheet "Factura": header + rows with text, numbers, dates, an empty cell, a
                date-time and a boolean; sheet "Alta": one header and one row
header.xlsx     a header row only
empty.xlsx      no cell at all
lowercase.xlsx  the header says "awb" in place of "AWB"
import.xlsx     three AWB rows, the middle one unknown to the database
inline.xlsx     written by hand: inline strings, rich-text shared strings, cells without
                references and a used range that does not start at A1
deep-shared.xlsx, deep-inline.xlsx
                a cell text nested 200,000 elements deep (1.4 MB, stored)
far-apart.xlsx  only A1 and XFD3000: a used range of 3000 x 16384 cells
chart-first.xlsx
                a chart sheet before the worksheet of costs
formats.xlsx    colour and condition sections, elapsed time, midnight, the days the clocks
                change in Romania and _xHHHH_ escapes, one row per case
not-finite.xlsx the import's rows with "NaN", "Infinity", "-inf" and a NaN number cell
"""
import datetime
import sys
import zipfile
from xml.sax.saxutils import escape
from pathlib import Path

from openpyxl import Workbook

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
HEADER = ["Data", "AWB", "Expeditor", "Destinatar", "Valoare"]


def save(rows, name, sheets=None):
    wb = Workbook()
    ws = wb.active
    ws.title = "Factura"
    for r in rows:
        ws.append(r)
    for title, extra in (sheets or []):
        other = wb.create_sheet(title)
        for r in extra:
            other.append(r)
    wb.save(out / name)
    return ws


wb = Workbook()
ws = wb.active
ws.title = "Factura"
ws.append(HEADER + ["Livrat", "Ora"])
ws.append([datetime.date(2025, 1, 31), "2150000000001", "Demo SRL", "Client Unu", 18.5, True,
           datetime.datetime(2025, 1, 31, 14, 30, 5)])
ws.append([datetime.date(2025, 2, 1), 2345000111, "Demo SRL", None, 1234.25, False, None])
ws["A2"].number_format = "dd/mm/yyyy"
ws["A3"].number_format = "d-mmm-yy"
ws["G2"].number_format = "yyyy-mm-dd hh:mm:ss"
other = wb.create_sheet("Alta")
other.append(["Cheie", "Numar"])
other.append(["unu", 7])
wb.save(out / "costs.xlsx")

save([HEADER], "header.xlsx")
Workbook().save(out / "empty.xlsx")
save([["Data", "awb", "Expeditor", "Destinatar", "Valoare"],
      [datetime.date(2025, 3, 3), "IMP-AWB-1", "Demo", "A", 10.0]], "lowercase.xlsx")
imp = save([HEADER,
            [datetime.date(2025, 3, 3), "IMP-AWB-1", "Demo", "A", 10.5],
            [datetime.date(2025, 3, 4), "IMP-AWB-LIPSA", "Demo", "B", 11.0],
            [datetime.date(2025, 3, 5), "IMP-AWB-2", "Demo", "C", 1234.75]], "import.xlsx")

# A workbook of the smallest parts, as other programs write them.
parts = {
    "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/></Types>',
    "_rels/.rels": '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
    'Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8"?>'
    '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
    '<sheets><sheet name="S" sheetId="7" r:id="rId9"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8"?>'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
    'Target="/xl/worksheets/foaie.xml"/></Relationships>',
    "xl/sharedStrings.xml": '<?xml version="1.0" encoding="UTF-8"?>'
    '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">'
    '<si><r><t>Nu</t></r><r><rPr><b/></rPr><t xml:space="preserve">me </t></r><rPh><t>x</t></rPh></si>'
    '<si><t>Ștefan &amp; fiii</t></si></sst>',
    "xl/worksheets/foaie.xml": '<?xml version="1.0" encoding="UTF-8"?>'
    '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
    '<row r="3"><c r="B3" t="s"><v>0</v></c><c t="inlineStr"><is><t>Oras</t></is></c></row>'
    '<row r="4"><c r="B4" t="s"><v>1</v></c><c r="C4" t="str"><v>Iași</v></c></row>'
    '<row><c r="C5" t="e"><v>#N/A</v></c></row>'
    '</sheetData></worksheet>',
}
with zipfile.ZipFile(out / "inline.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text)

MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'


def by_hand(name, rows, shared=(), formats=(), method=zipfile.ZIP_DEFLATED):
    """A workbook of one worksheet; rows: the <row> elements; shared: the <si> elements;
    formats: custom number formats, cell style i + 1 showing formats[i]; method: how the parts
    are stored (ZIP_STORED for parts that would inflate past the reader's ratio)."""
    book = dict(parts)
    book["xl/workbook.xml"] = parts["xl/workbook.xml"].replace('sheetId="7"', 'sheetId="1"')
    book["xl/sharedStrings.xml"] = ('<?xml version="1.0" encoding="UTF-8"?><sst %s>%s</sst>'
                                    % (MAIN, "".join(shared)))
    book["xl/worksheets/foaie.xml"] = ('<?xml version="1.0" encoding="UTF-8"?><worksheet %s><sheetData>%s'
                                       '</sheetData></worksheet>' % (MAIN, "".join(rows)))
    numfmts = "".join('<numFmt numFmtId="%d" formatCode="%s"/>' % (200 + i, escape(f, {'"': "&quot;"}))
                      for i, f in enumerate(formats))
    xfs = '<xf numFmtId="0"/>' + "".join('<xf numFmtId="%d" applyNumberFormat="1"/>' % (200 + i)
                                         for i in range(len(formats)))
    book["xl/styles.xml"] = ('<?xml version="1.0" encoding="UTF-8"?><styleSheet %s><numFmts>%s</numFmts>'
                             '<cellXfs>%s</cellXfs></styleSheet>' % (MAIN, numfmts, xfs))
    with zipfile.ZipFile(out / name, "w", method) as z:
        for part, text in book.items():
            z.writestr(part, text)


# stored, not deflated: deflated they would be refused for their ratio before any nesting is seen
DEEP = 200000
by_hand("deep-shared.xlsx", ['<row r="1"><c r="A1" t="s"><v>0</v></c></row>'],
        shared=["<si><t>" + "<b>" * DEEP + "x" + "</b>" * DEEP + "</t></si>"], method=zipfile.ZIP_STORED)
by_hand("deep-inline.xlsx", ['<row r="1"><c r="A1" t="inlineStr"><is>' + "<r>" * DEEP + "</r>" * DEEP
                             + "</is></c></row>"], method=zipfile.ZIP_STORED)
by_hand("far-apart.xlsx", ['<row r="1"><c r="A1" t="inlineStr"><is><t>Data</t></is></c></row>',
                           '<row r="3000"><c r="XFD3000"><v>1</v></c></row>'])

charts = Workbook()
costs = charts.active
costs.title = "Factura"
for r in [HEADER, [datetime.date(2025, 3, 3), "IMP-AWB-1", "Demo", "A", 10.5]]:
    costs.append(r)
from openpyxl.chart import BarChart, Reference  # noqa: E402
chart = BarChart()
chart.add_data(Reference(costs, min_col=5, min_row=1, max_row=2), titles_from_data=True)
charts.create_chartsheet("Grafic", 0).add_chart(chart)
charts.save(out / "chart-first.xlsx")

# One row per case: what the cell holds, and its value in column B (style: format number + 1).
FORMATS = ["[Magenta]0.00", "[Red]#,##0.00", "[<=100]0;[Red]0", "[h]:mm:ss", "[mm]:ss",
           "dd.mm.yyyy hh:mm:ss", "[$-418]dd.mm.yyyy hh:mm"]
cases = [
    ("magenta", '<c r="B%d" s="1"><v>12.5</v></c>'),
    ("red", '<c r="B%d" s="2"><v>1234.5</v></c>'),
    ("condition", '<c r="B%d" s="3"><v>99</v></c>'),
    ("elapsed hours", '<c r="B%d" s="4"><v>0.25</v></c>'),
    ("elapsed minutes", '<c r="B%d" s="5"><v>0.0125</v></c>'),
    ("midnight", '<c r="B%d" s="6"><v>45418</v></c>'),
    ("clocks forward 14:30:05", '<c r="B%d" s="6"><v>45746.6042245370</v></c>'),
    ("clocks forward 23:30", '<c r="B%d" s="7"><v>45746.9791666667</v></c>'),
    ("clocks forward 03:30", '<c r="B%d" s="6"><v>45746.1458333333</v></c>'),
    ("clocks back 03:30", '<c r="B%d" s="6"><v>45956.1458333333</v></c>'),
    ("iso date-time", '<c r="B%d" t="d"><v>2025-03-30T03:30:00</v></c>'),
    ("iso midnight", '<c r="B%d" t="d"><v>2025-03-30T00:00:00</v></c>'),
    ("shared escapes", '<c r="B%d" t="s"><v>0</v></c>'),
    ("inline escapes", '<c r="B%d" t="inlineStr"><is><t>Linia 1_x000D_\nLinia_x005f_2</t></is></c>'),
    ("formula escapes", '<c r="B%d" t="str"><f>A1</f><v>a_x0009_b</v></c>'),
    ("not escapes", '<c r="B%d" t="inlineStr"><is><t>_x00é0_ _x中文字符_ _x12_</t></is></c>'),
]
rows = ['<row r="1"><c r="A1" t="inlineStr"><is><t>Caz</t></is></c>'
        '<c r="B1" t="inlineStr"><is><t>Valoare</t></is></c></row>']
for i, (what, cell) in enumerate(cases, start=2):
    rows.append('<row r="%d"><c r="A%d" t="inlineStr"><is><t>%s</t></is></c>%s</row>' % (i, i, what, cell % i))
by_hand("formats.xlsx", rows, shared=["<si><t>_x005F_x000D_ ramane; _x0041__x00e2_</t></si>"],
        formats=FORMATS)

# The import's columns; the NaN number cell is written by hand, as no office suite writes one.
rows = ['<row r="1">' + "".join('<c r="%s1" t="inlineStr"><is><t>%s</t></is></c>' % (col, h)
                                for col, h in zip("ABCDE", HEADER)) + "</row>"]
for i, (awb, value) in enumerate([("IMP-AWB-1", '<c r="E%d" t="inlineStr"><is><t>NaN</t></is></c>'),
                                  ("IMP-AWB-2", '<c r="E%d" t="inlineStr"><is><t>Infinity</t></is></c>'),
                                  ("IMP-AWB-1", '<c r="E%d" t="inlineStr"><is><t>-inf</t></is></c>'),
                                  ("IMP-AWB-2", '<c r="E%d"><v>NaN</v></c>')], start=2):
    rows.append('<row r="%d"><c r="A%d" t="inlineStr"><is><t>03.03.2025</t></is></c>'
                '<c r="B%d" t="inlineStr"><is><t>%s</t></is></c>%s</row>' % (i, i, i, awb, value % i))
by_hand("not-finite.xlsx", rows)

(out / "not-a-workbook.xlsx").write_text("Data,AWB\n01.02.2025,123\n")
