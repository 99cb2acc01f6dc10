#pragma once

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
    // or whose used range is too large to convert, throws ui::UserError.
    QString OExcelInArieJson(const QString &pFisierExcel, int pSheetindex);

    // The columns Data, AWB, Expeditor, Destinatar and valoare (1, 2, 3, 8 and 21 of a UTF-8
    // CSV whose first line names the fields) as a JSON array of objects with the members
    // "data", "awb", "expeditor", "destinatar", "valoare"; returned as a new UTF-8 text stream.
    // A quote never closed, or one inside a field that is not quoted, throws ui::UserError
    // naming the line.
    std::unique_ptr<QIODevice> CsvToJsonFanCourierFactDet(QIODevice &sourceStream);
};

extern TfmxProcConversie *fmxProcConversie;
