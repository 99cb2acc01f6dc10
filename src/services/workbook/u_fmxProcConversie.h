#pragma once

#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class QIODevice;

// Conversions of files the couriers send: a worksheet of a workbook into a JSON array, and
// FAN Courier's detailed invoice CSV into JSON. A service object, never shown.
class TfmxProcConversie : public QObject
{
    Q_OBJECT
public:
    explicit TfmxProcConversie(QObject *parent = nullptr);

    // Worksheet pSheetindex (from 1) of the workbook pFisierExcel as a compact JSON array: one
    // object per row of the used range after its first, one member per column named by that
    // column's cell in the first row, every value a string in the regional formats ("" when
    // empty). A sheet of one row or none gives "[]". A file that is not a readable workbook,
    // whose used range is too large to convert, or whose JSON would pass the bound below (every
    // row repeats every column's name) throws ui::UserError, before any of the JSON is written.
    // For a caller that stores the values in the database, pRefuzate receives the rows holding
    // a cell with a NUL character (which the database cannot hold): the row's position in the
    // array (from 1) and a message naming the cell; such a cell's value is written as "". A NUL
    // in the first row then refuses the sheet.
    QString OExcelInArieJson(const QString &pFisierExcel, int pSheetindex, QMap<int, QString> *pRefuzate = nullptr);

    // The JSON of a sheet grows with its columns' names times its rows, which a small file
    // can make huge: it may hold kJsonCharsPerXmlByte characters for each byte of the
    // workbook's XML read, at least kMinJsonChars and at most kMaxJsonChars.
    // (A sheet's JSON is about as long as its XML, or some ten times for a sheet of mostly
    // empty columns.)
    static constexpr qint64 kJsonCharsPerXmlByte = 16;
    static constexpr qint64 kMinJsonChars = 1024 * 1024;
    static constexpr qint64 kMaxJsonChars = 32LL * 1024 * 1024;

    // The columns Data, AWB, Expeditor, Destinatar and valoare (1, 2, 3, 8 and 21 of a UTF-8
    // CSV whose first line names the fields) as a JSON array of objects with the members
    // "data", "awb", "expeditor", "destinatar", "valoare"; returned as a new UTF-8 text stream.
    // A quote never closed, or one inside a field that is not quoted, throws ui::UserError
    // naming the line.
    std::unique_ptr<QIODevice> CsvToJsonFanCourierFactDet(QIODevice &sourceStream);
};

extern TfmxProcConversie *fmxProcConversie;
