#pragma once

#include <QDate>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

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
    // workbook's XML read, and kMinJsonChars whatever the XML. Only that growth is bounded: a
    // sheet's JSON is about as long as its XML, or some ten times for a sheet of mostly empty
    // columns, so a real file is converted however large it is (the reader bounds the XML).
    static constexpr qint64 kJsonCharsPerXmlByte = 16;
    static constexpr qint64 kMinJsonChars = 1024 * 1024;

    // The texts of some columns of worksheet pSheetindex, as OExcelInArieJson gives them, for a
    // caller that needs only those: one list per name in pColumns, each with one text per row
    // after the header. A name is matched with the header cells as written (case included; of a
    // name written twice, the last column, as a JSON reader keeps the last member). A name
    // missing from the header throws ui::UserError naming it (the columns found in its details),
    // before any row is read. What these columns cost (each text quoted, and a comma) is bounded as the
    // JSON is, by the XML read: below the header the other columns' cells are neither kept nor
    // converted, so a wide sheet costs the memory of these columns only. pRefuzate as for
    // OExcelInArieJson, for the cells of these columns.
    struct SheetColumns
    {
        int firstRow = 0;                // the workbook's number of the first row given
        std::vector<QStringList> values; // in the order of pColumns
    };
    SheetColumns readColumns(const QString &pFisierExcel, int pSheetindex, const QStringList &pColumns,
                             QMap<int, QString> *pRefuzate = nullptr);

    // Reads back what the conversion writes, with the same regional formats: the date of a date
    // or date-time text, and a number (without group separators, which the conversion never
    // writes). Made once for many texts; the formats are those in force when it is made.
    class RegionalTexts
    {
    public:
        RegionalTexts();
        QDate date(const QString &text) const;            // invalid when the text is none
        std::optional<double> number(const QString &text) const;

    private:
        QLocale m_locale;
        QString m_dateFormat, m_timeFormat;
    };

    // The columns Data, AWB, Expeditor, Destinatar and valoare (1, 2, 3, 8 and 21 of a UTF-8
    // CSV whose first line names the fields) as a JSON array of objects with the members
    // "data", "awb", "expeditor", "destinatar", "valoare"; returned as a new UTF-8 text stream.
    // A quote never closed, or one inside a field that is not quoted, throws ui::UserError
    // naming the line.
    std::unique_ptr<QIODevice> CsvToJsonFanCourierFactDet(QIODevice &sourceStream);
};

extern TfmxProcConversie *fmxProcConversie;
