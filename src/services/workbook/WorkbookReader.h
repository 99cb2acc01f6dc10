#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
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

// A cell holding a value, by its place in the used range (0-based).
struct PlacedCell
{
    int row = 0, column = 0;
    Cell value;
};

// The used range of a worksheet: from the first to the last row and column holding a value.
// Only the cells holding a value are kept, so memory follows them and not the range.
struct Sheet
{
    int firstRow = 0, firstColumn = 0; // 1-based; 0 when the sheet holds no value
    int rowCount = 0, columnCount = 0; // of the used range
    std::vector<PlacedCell> cells;     // ordered by row, then column
    qint64 xmlBytes = 0;               // of the workbook's XML read to build it, all parts together
};

// The largest used range (rows x columns) readSheet accepts: kRangeCellsPerXmlByte cells for
// each byte of the workbook's XML read, and kMinRangeCells whatever the XML. Every cell of the
// range costs its reader a step (and the JSON a member), so two far-apart values in a small file
// would cost billions; a real sheet writes at least a dozen bytes for each cell it fills, and
// fills more than one in a few dozen of its range (a 30-column row filled in two places is 45
// bytes), so it is read however large it is.
inline constexpr qint64 kRangeCellsPerXmlByte = 4;
inline constexpr qint64 kMinRangeCells = 2'000'000;
// How deep elements may nest inside a cell's text (real files use two or three levels).
inline constexpr int kMaxTextDepth = 32;
// How many attributes an element may carry together with the elements enclosing it (office
// suites' files carry up to some 25): the XML parser compares each attribute with every other
// one of its element and looks each prefix up among those in scope.
inline constexpr int kMaxOpenAttributes = 128;
// How deep elements may nest in any part (real parts nest some ten levels; a text's own nesting
// is bound by kMaxTextDepth above): the parser keeps a frame for each open element.
inline constexpr int kMaxDepth = 64;
// How many namespace declarations may be in scope at once, and how many characters their prefixes
// and URIs may hold together (office suites' parts declare up to some fifteen, of about 60
// characters each): the parser looks each prefix up among them and keeps them all.
inline constexpr int kMaxNamespaces = 64;
inline constexpr qsizetype kMaxNamespaceChars = 8192;
// How many characters one comment, CDATA section or processing instruction may hold: office suites
// write none but the XML declaration, and a cell holds at most 32,767 characters. The parser, handed
// a part a chunk at a time, reads one still open at a chunk's end again from its start with each
// chunk: one of megabytes would cost it minutes.
inline constexpr qsizetype kMaxTokenChars = 65536;
// How many times its stored size a part may grow when inflated (real parts grow 2 to 15
// times, their cell references keep them from growing more); a part inflating to no more than
// kSmallPartBytes is read whatever its ratio.
inline constexpr qint64 kMaxInflateRatio = 50;
inline constexpr qint64 kSmallPartBytes = 1024 * 1024;
// The largest inflated part read, whatever its ratio: a part is read a chunk at a time, so this
// bounds the time only (an invoice of 300,000 rows and 30 columns has a sheet of some 270 MB).
inline constexpr qint64 kMaxPartBytes = 1024LL * 1024 * 1024;

// Worksheet `index` (counted from 1 among the workbook's worksheets, chart sheets left out)
// of the file at path. Throws WorkbookError with a readable reason when the file is missing,
// is no workbook, has no such sheet, nests a text too deep, or has a used range larger than
// the bound above (refused before anything is made for the range); also when a part inflates past the bounds
// above, declares a DOCTYPE (no workbook uses one, and its entities would expand a thousandfold),
// has an XML declaration that cannot be read in the encoding it names, has an element with more
// than kMaxOpenAttributes attributes, kMaxNamespaces namespace declarations or kMaxNamespaceChars
// characters of them in scope, nests elements deeper than kMaxDepth, has a comment, CDATA section or
// instruction longer than kMaxTokenChars, has "<!" markup other than those, or has a cell beyond
// XFD or row 1048576 (by its reference or by its place after the cells before it).
//
// With `columns`, only some columns are kept: it is given the cells of the first row holding a
// value (the header, by their places in the sheet, 1-based) and answers the sheet's columns
// (1-based) whose cells to keep below it; the used range still counts every cell. A sheet whose
// rows come out of order before that row is known is read again keeping every cell.
using HeaderColumns = std::function<QSet<int>(const std::vector<PlacedCell> &header)>;
Sheet readSheet(const QString &path, int index, const HeaderColumns &columns = {});

// A text as the file format stores it with its _xHHHH_ escapes decoded ("_x000D_" is a
// carriage return, "_x005F_" the underscore that keeps a literal "_x000D_").
QString decodeEscapes(const QString &stored);

// A column's letters as its 1-based number ("A" = 1, "AA" = 27); 0 when not letters.
int columnNumber(QStringView letters);

// A 1-based column number as its letters (27 = "AA"); empty below 1.
QString columnLetters(int number);

} // namespace workbook
