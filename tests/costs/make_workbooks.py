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
"""
import datetime
import sys
import zipfile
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

(out / "not-a-workbook.xlsx").write_text("Data,AWB\n01.02.2025,123\n")
