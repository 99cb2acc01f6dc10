#!/bin/sh
# Writes the workbooks of this folder with real office suites, from one flat OpenDocument
# spreadsheet: libreoffice.xlsx (LibreOffice Calc) and gnumeric.xlsx (Gnumeric's ssconvert).
# Run once by hand when the cases change (packages libreoffice-calc-nogui and gnumeric); the
# tests only read the files, so neither suite is needed to build or test.
#
# Column A names the case, column B holds it; the tests expect, with Romanian regional settings:
#   midnight      06.05.2024 00:00:00 shown as a date-time       -> "06.05.2024"
#   red, magenta  12.5 with a colour section                     -> "12,5"
#   condition     99 under [<=100]                               -> "99"
#   elapsed       0.25 shown as [HH]:MM:SS                       -> "06:00:00"
#   forward       30.03.2025 14:30:05 (the clocks go forward)    -> "30.03.2025 14:30:05"
#   late          30.03.2025 23:30:00                            -> "30.03.2025 23:30:00"
#   back          26.10.2025 03:30:00 (the clocks go back)       -> "26.10.2025 03:30:00"
#   return        "Linia 1", a carriage return, "Linia 2"        -> "Linia 1\rLinia 2"
#   underscore    the text "_x0041_" itself                      -> "_x0041_"
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/cases.fods" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
  xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
  xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
  office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <number:date-style style:name="Ndt">
   <number:day number:style="long"/><number:text>.</number:text><number:month number:style="long"/>
   <number:text>.</number:text><number:year number:style="long"/><number:text> </number:text>
   <number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/>
   <number:text>:</number:text><number:seconds number:style="long"/>
  </number:date-style>
  <number:number-style style:name="Nred"><style:text-properties fo:color="#ff0000"/>
   <number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/>
  </number:number-style>
  <number:number-style style:name="Nmagenta"><style:text-properties fo:color="#ff00ff"/>
   <number:number number:decimal-places="2" number:min-decimal-places="2" number:min-integer-digits="1"/>
  </number:number-style>
  <number:number-style style:name="Nsmall">
   <number:number number:decimal-places="0" number:min-integer-digits="1"/>
  </number:number-style>
  <number:number-style style:name="Ncondition"><style:text-properties fo:color="#ff0000"/>
   <number:number number:decimal-places="1" number:min-integer-digits="1"/>
   <style:map style:condition="value()&lt;=100" style:apply-style-name="Nsmall"/>
  </number:number-style>
  <number:time-style style:name="Nelapsed" number:truncate-on-overflow="false">
   <number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/>
   <number:text>:</number:text><number:seconds number:style="long"/>
  </number:time-style>
  <style:style style:name="cdt" style:family="table-cell" style:data-style-name="Ndt"/>
  <style:style style:name="cred" style:family="table-cell" style:data-style-name="Nred"/>
  <style:style style:name="cmagenta" style:family="table-cell" style:data-style-name="Nmagenta"/>
  <style:style style:name="ccondition" style:family="table-cell" style:data-style-name="Ncondition"/>
  <style:style style:name="celapsed" style:family="table-cell" style:data-style-name="Nelapsed"/>
 </office:automatic-styles>
 <office:body><office:spreadsheet><table:table table:name="Factura">
  <table:table-row><table:table-cell office:value-type="string"><text:p>Caz</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Valoare</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>midnight</text:p></table:table-cell>
   <table:table-cell table:style-name="cdt" office:value-type="date" office:date-value="2024-05-06T00:00:00"/></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>red</text:p></table:table-cell>
   <table:table-cell table:style-name="cred" office:value-type="float" office:value="12.5"/></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>magenta</text:p></table:table-cell>
   <table:table-cell table:style-name="cmagenta" office:value-type="float" office:value="12.5"/></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>condition</text:p></table:table-cell>
   <table:table-cell table:style-name="ccondition" office:value-type="float" office:value="99"/></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>elapsed</text:p></table:table-cell>
   <table:table-cell table:style-name="celapsed" office:value-type="time" office:time-value="PT06H00M00S"/></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>forward</text:p></table:table-cell>
   <table:table-cell table:style-name="cdt" office:value-type="date" office:date-value="2025-03-30T14:30:05"/></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>late</text:p></table:table-cell>
   <table:table-cell table:style-name="cdt" office:value-type="date" office:date-value="2025-03-30T23:30:00"/></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>back</text:p></table:table-cell>
   <table:table-cell table:style-name="cdt" office:value-type="date" office:date-value="2025-10-26T03:30:00"/></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>return</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>Linia 1&#13;Linia 2</text:p></table:table-cell></table:table-row>
  <table:table-row><table:table-cell office:value-type="string"><text:p>underscore</text:p></table:table-cell>
   <table:table-cell office:value-type="string"><text:p>_x0041_</text:p></table:table-cell></table:table-row>
 </table:table></office:spreadsheet></office:body>
</office:document>
XML

for to in xlsx:"Calc MS Excel 2007 XML" ods; do
    soffice --headless -env:UserInstallation="file://$work/profile" --convert-to "$to" \
        --outdir "$work" "$work/cases.fods" >/dev/null 2>&1
done
cp "$work/cases.xlsx" "$here/libreoffice.xlsx"
# Gnumeric reads no flat OpenDocument file: it gets the packed one
ssconvert --export-type=Gnumeric_Excel:xlsx2 "$work/cases.ods" "$here/gnumeric.xlsx" 2>/dev/null
