#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <stdexcept>
#include <vector>

// Reads one worksheet of an Office Open XML workbook (.xlsx: a zip of XML parts) without any
// spreadsheet application: shared and inline strings, numbers, booleans, error values and
// date cells (told from numbers by their cell's number format).
namespace workbook {

class WorkbookError : public std::runtime_error
{
public:
    explicit WorkbookError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One cell's value: QString, double, bool, QDate, QDateTime or QTime; invalid when empty.
using Cell = QVariant;

// The used range of a worksheet: from the first to the last row and column holding a value.
struct Sheet
{
    int firstRow = 0, firstColumn = 0; // 1-based; 0 when the sheet holds no value
    std::vector<std::vector<Cell>> rows; // rows[r][c] of the used range, every row as wide as the range
};

// Worksheet `index` (counted from 1, in the workbook's order of sheets) of the file at path.
// Throws WorkbookError with a readable reason when the file is missing, is no workbook, or
// has no such sheet.
Sheet readSheet(const QString &path, int index);

// A column's letters as its 1-based number ("A" = 1, "AA" = 27); 0 when not letters.
int columnNumber(QStringView letters);

} // namespace workbook
