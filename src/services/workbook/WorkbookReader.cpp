#include "services/workbook/WorkbookReader.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace workbook {

namespace {

// A part larger than this is refused rather than inflated into memory (a zip bomb, or a
// sheet no import of courier costs would hold).
constexpr qint64 kMaxPartBytes = 256LL * 1024 * 1024;
// Excel's own limits: 1,048,576 rows and 16,384 columns (XFD).
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

class Package
{
public:
    explicit Package(const QString &path) : m_zip(path)
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            throw WorkbookError(QStringLiteral("Fisierul \"%1\" nu este un registru Excel (.xlsx) care poate fi citit.")
                                    .arg(path));
    }

    bool has(const QString &name) { return m_zip.setCurrentFile(name); }

    QByteArray part(const QString &name)
    {
        if (!m_zip.setCurrentFile(name))
            throw WorkbookError(QStringLiteral("Registrul nu are partea %1.").arg(name));
        QuaZipFileInfo64 info;
        if (m_zip.getCurrentFileInfo(&info) && info.uncompressedSize > quint64(kMaxPartBytes))
            throw WorkbookError(QStringLiteral("Partea %1 a registrului este prea mare.").arg(name));
        QuaZipFile file(&m_zip);
        if (!file.open(QIODevice::ReadOnly))
            throw WorkbookError(QStringLiteral("Partea %1 a registrului nu poate fi citita.").arg(name));
        QByteArray data = file.read(kMaxPartBytes + 1);
        if (data.size() > kMaxPartBytes)
            throw WorkbookError(QStringLiteral("Partea %1 a registrului este prea mare.").arg(name));
        file.close();
        if (file.getZipError() != UNZ_OK)
            throw WorkbookError(QStringLiteral("Partea %1 a registrului este deteriorata.").arg(name));
        return data;
    }

private:
    QuaZip m_zip;
};

void checkXml(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        throw WorkbookError(QStringLiteral("Partea %1 a registrului nu este XML valid: %2").arg(part, xml.errorString()));
}

// "xl/worksheets/sheet1.xml" from the relationship target "worksheets/sheet1.xml" or "/xl/...".
QString resolveTarget(const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString t = target;
    QString base = QStringLiteral("xl");
    while (t.startsWith(QLatin1String("../"))) {
        t = t.mid(3);
        base.clear();
    }
    return base.isEmpty() ? t : base + u'/' + t;
}

struct WorkbookInfo
{
    QString sheetPart;
    bool date1904 = false;
};

// Worksheets only: chart sheets (and dialog or macro sheets) hold no cells and are not counted.
bool isWorksheet(QStringView relationshipType)
{
    return relationshipType.endsWith(QLatin1String("/worksheet"));
}

WorkbookInfo locateSheet(Package &pkg, int index)
{
    WorkbookInfo info;
    QStringList relIds;
    {
        const QString name = QStringLiteral("xl/workbook.xml");
        QXmlStreamReader xml(pkg.part(name));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("sheet"))
                for (const auto &a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        relIds << a.value().toString();
            if (xml.name() == QLatin1String("workbookPr")) {
                const auto v = xml.attributes().value(QLatin1String("date1904"));
                info.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            }
        }
        checkXml(xml, name);
    }
    QHash<QString, QString> worksheetTargets; // relationship id -> part, worksheets only
    QSet<QString> otherSheets;
    {
        const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
        QXmlStreamReader xml(pkg.part(rels));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
                continue;
            const auto attrs = xml.attributes();
            const QString id = attrs.value(QLatin1String("Id")).toString();
            if (isWorksheet(attrs.value(QLatin1String("Type"))))
                worksheetTargets.insert(id, resolveTarget(attrs.value(QLatin1String("Target")).toString()));
            else
                otherSheets.insert(id);
        }
        checkXml(xml, rels);
    }
    // the workbook's order of sheets, without the chart sheets; a sheet whose relationship is
    // missing stays counted, and is reported below when asked for
    QStringList worksheets;
    for (const QString &id : std::as_const(relIds))
        if (!otherSheets.contains(id))
            worksheets << id;
    if (index < 1 || index > worksheets.size())
        throw WorkbookError(QStringLiteral("Registrul nu are foaia %1 (are %2).").arg(index).arg(worksheets.size()));
    info.sheetPart = worksheetTargets.value(worksheets[index - 1]);
    if (info.sheetPart.isEmpty())
        throw WorkbookError(QStringLiteral("Registrul nu spune unde se afla foaia %1.").arg(index));
    return info;
}

// The text of an <si> or <is>: its <t>, or the runs' <t>s together; phonetic hints left out.
// One loop over the tokens (no call per level), and a bounded depth: a hostile file nests
// elements by the hundred thousand.
QString readRichText(QXmlStreamReader &xml, const QString &part)
{
    QString text;
    int depth = 0;    // of the element just opened, below the <si> or <is>
    int phonetic = 0; // open <rPh> elements
    int textAt = 0;   // depth of the <t> being read; 0 outside one
    while (!xml.atEnd()) {
        const auto tok = xml.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            if (++depth > kMaxTextDepth)
                throw WorkbookError(QStringLiteral("Partea %1 a registrului are un text cu elemente imbricate pe mai "
                                                   "mult de %2 de niveluri.").arg(part).arg(kMaxTextDepth));
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0 && textAt == 0)
                textAt = depth;
        } else if (tok == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break; // the </si> or </is>
            if (depth == textAt)
                textAt = 0;
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            --depth;
        } else if (tok == QXmlStreamReader::Characters && textAt > 0) {
            text += xml.text();
        }
    }
    return decodeEscapes(text);
}

QStringList readSharedStrings(Package &pkg)
{
    QStringList strings;
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    if (!pkg.has(name))
        return strings;
    QXmlStreamReader xml(pkg.part(name));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            strings << readRichText(xml, name);
    checkXml(xml, name);
    return strings;
}

enum class NumberKind { Number, Date, DateTime, Time };

// Whether a number format shows a date, a time or both: its codes outside quotes, escapes and
// brackets ([Red], [$-409]; but [h], [mm] are elapsed times).
NumberKind kindOfFormat(const QString &code)
{
    bool date = false, time = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == u'"') {
            i = code.indexOf(u'"', i + 1);
            if (i < 0)
                break;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const int close = code.indexOf(u']', i);
            // only [h], [mm], [ss] and the like are elapsed times; [Magenta], [Red] are colours
            // and [<=100] a condition
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            if (!inner.isEmpty() && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's')
                && inner.count(inner[0]) == inner.size())
                time = true;
            if (close < 0)
                break;
            i = close;
        } else if (c == u'd' || c == u'y') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            // "m" is a month beside days or years, minutes beside hours or seconds; either way it
            // takes a date or a time along
        } else if (c == u';') {
            break; // the first section decides
        }
    }
    if (date && time)
        return NumberKind::DateTime;
    if (date)
        return NumberKind::Date;
    if (time)
        return NumberKind::Time;
    return NumberKind::Number;
}

NumberKind kindOfBuiltIn(int id)
{
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return id == 22 ? NumberKind::DateTime : NumberKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return NumberKind::Time;
    return NumberKind::Number;
}

// The kind of number each cell style (the s attribute) shows.
std::vector<NumberKind> readStyles(Package &pkg)
{
    std::vector<NumberKind> kinds;
    const QString name = QStringLiteral("xl/styles.xml");
    if (!pkg.has(name))
        return kinds;
    QHash<int, NumberKind> custom;
    QXmlStreamReader xml(pkg.part(name));
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto tok = xml.readNext();
        if (tok == QXmlStreamReader::StartElement) {
            const auto attrs = xml.attributes();
            if (xml.name() == QLatin1String("numFmt")) {
                custom.insert(attrs.value(QLatin1String("numFmtId")).toInt(),
                              kindOfFormat(attrs.value(QLatin1String("formatCode")).toString()));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = attrs.value(QLatin1String("numFmtId")).toInt();
                kinds.push_back(custom.contains(id) ? custom.value(id) : kindOfBuiltIn(id));
            }
        } else if (tok == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    checkXml(xml, name);
    return kinds;
}

// "B12" into column 2, row 12; false when it is no cell reference within the sheet's limits.
bool parseReference(QStringView ref, int &row, int &column)
{
    int i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    column = columnNumber(ref.left(i));
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    return ok && column >= 1 && column <= kMaxColumn && row >= 1 && row <= kMaxRow;
}

Cell serialToDate(double serial, NumberKind kind, bool date1904)
{
    // day 0 of the 1900 system is 1899-12-31 and its day 60 a 29 February that never was:
    // counting from 1899-12-30 is right from March 1900 on, which every invoice is
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0)
        return serial; // outside the dates a workbook can hold: keep the number
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    qint64 days = qint64(std::floor(serial));
    qint64 msecs = qint64(std::llround((serial - double(days)) * 86400000.0));
    if (msecs >= 86400000) {
        ++days;
        msecs -= 86400000;
    }
    // The date and time written in the cell, whatever this computer's time zone: a time of day
    // added to a local midnight moves by an hour on the days the clocks change.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(msecs));
    const QDateTime dt(epoch.addDays(days), time, Qt::UTC);
    switch (kind) {
    case NumberKind::Date:
    case NumberKind::DateTime:
        // a date-time at midnight reads as the date alone, like any value without a time of day
        return time == QTime(0, 0) ? Cell(dt.date()) : Cell(dt);
    case NumberKind::Time:
        return days == 0 ? Cell(time) : Cell(dt);
    case NumberKind::Number:
        break;
    }
    return serial;
}

// A "d" cell's ISO 8601 text. Without a zone it is the wall-clock time written, read as UTC
// so that no local time-zone rule moves it.
Cell isoDateTime(const QString &text)
{
    const qsizetype t = text.indexOf(u'T');
    const bool zoned = t >= 0 && (text.indexOf(u'Z', t) >= 0 || text.indexOf(u'+', t) >= 0 || text.indexOf(u'-', t) >= 0);
    const QDateTime dt = t < 0 ? QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0), Qt::UTC)
                               : QDateTime::fromString(zoned ? text : text + u'Z', Qt::ISODateWithMs);
    if (!dt.isValid())
        return text;
    return dt.time() == QTime(0, 0) ? Cell(dt.date()) : Cell(dt);
}

struct RawCell
{
    int row, column;
    Cell value;
};

std::vector<RawCell> readCells(Package &pkg, const QString &part, const QStringList &strings,
                               const std::vector<NumberKind> &styles, bool date1904)
{
    std::vector<RawCell> cells;
    QXmlStreamReader xml(pkg.part(part));
    int currentRow = 0, nextColumn = 1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
            currentRow = ok ? r : currentRow + 1;
            nextColumn = 1;
            if (currentRow < 1 || currentRow > kMaxRow)
                throw WorkbookError(QStringLiteral("Foaia are un rand in afara limitelor: %1.").arg(currentRow));
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const auto attrs = xml.attributes();
        int row = currentRow, column = nextColumn;
        const auto ref = attrs.value(QLatin1String("r"));
        if (!ref.isEmpty() && !parseReference(ref, row, column))
            throw WorkbookError(QStringLiteral("Foaia are o celula cu adresa gresita: %1.").arg(ref.toString()));
        nextColumn = column + 1;
        const QString type = attrs.value(QLatin1String("t")).toString();
        const int style = attrs.value(QLatin1String("s")).toInt();
        QString v;
        bool hasValue = false, inlineString = false;
        while (!xml.atEnd()) {
            const auto tok = xml.readNext();
            if (tok == QXmlStreamReader::StartElement && xml.name() == QLatin1String("v")) {
                v = xml.readElementText();
                hasValue = true;
            } else if (tok == QXmlStreamReader::StartElement && xml.name() == QLatin1String("is")) {
                v = readRichText(xml, part);
                hasValue = inlineString = true;
            } else if (tok == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
                break;
            }
        }
        if (!hasValue)
            continue;
        Cell value;
        if (inlineString || type == QLatin1String("e")) {
            value = v; // an <is> was decoded as it was read
        } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
            value = decodeEscapes(v);
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = v.toInt(&ok);
            if (!ok || i < 0 || i >= strings.size())
                throw WorkbookError(QStringLiteral("Celula %1 trimite la un text care nu exista.").arg(ref.toString()));
            value = strings[i];
        } else if (type == QLatin1String("b")) {
            value = v.trimmed() == QLatin1String("1");
        } else if (type == QLatin1String("d")) {
            value = isoDateTime(v);
        } else {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok) {
                value = v;
            } else {
                const NumberKind kind = style >= 0 && size_t(style) < styles.size() ? styles[size_t(style)]
                                                                                    : NumberKind::Number;
                value = kind == NumberKind::Number ? Cell(d) : serialToDate(d, kind, date1904);
            }
        }
        cells.push_back({row, column, value});
    }
    checkXml(xml, part);
    return cells;
}

} // namespace

QString decodeEscapes(const QString &stored)
{
    if (!stored.contains(QLatin1String("_x")))
        return stored;
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == u'_' && i + 6 < stored.size() && stored[i + 1] == u'x' && stored[i + 6] == u'_') {
            const QStringView hex = QStringView(stored).mid(i + 2, 4);
            const bool isHex = std::all_of(hex.begin(), hex.end(), [](QChar c) { return c.unicode() < 0x80 && std::isxdigit(c.unicode()); });
            if (isHex) {
                out += QChar(hex.toUShort(nullptr, 16));
                i += 6;
                continue;
            }
        }
        out += stored[i];
    }
    return out;
}

int columnNumber(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return 0;
        n = n * 26 + (u - u'A' + 1);
    }
    return n;
}

Sheet readSheet(const QString &path, int index)
{
    Package pkg(path);
    const WorkbookInfo info = locateSheet(pkg, index);
    const QStringList strings = readSharedStrings(pkg);
    const std::vector<NumberKind> styles = readStyles(pkg);
    const std::vector<RawCell> cells = readCells(pkg, info.sheetPart, strings, styles, info.date1904);

    Sheet sheet;
    if (cells.empty())
        return sheet;
    int lastRow = 0, lastColumn = 0;
    sheet.firstRow = kMaxRow;
    sheet.firstColumn = kMaxColumn;
    for (const RawCell &c : cells) {
        sheet.firstRow = std::min(sheet.firstRow, c.row);
        sheet.firstColumn = std::min(sheet.firstColumn, c.column);
        lastRow = std::max(lastRow, c.row);
        lastColumn = std::max(lastColumn, c.column);
    }
    const qint64 height = lastRow - sheet.firstRow + 1, width = lastColumn - sheet.firstColumn + 1;
    if (height * width > kMaxRangeCells)
        throw WorkbookError(QStringLiteral("Foaia are %1 randuri x %2 coloane (%3 celule) intre prima si ultima "
                                           "celula completata; se pot citi cel mult %4 celule.")
                                .arg(height).arg(width).arg(height * width).arg(kMaxRangeCells));
    sheet.rowCount = int(height);
    sheet.columnCount = int(width);
    sheet.cells.reserve(cells.size());
    for (const RawCell &c : cells)
        sheet.cells.push_back({c.row - sheet.firstRow, c.column - sheet.firstColumn, c.value});
    // a cell written twice keeps its last value, as the sheet would show it
    const auto before = [](const PlacedCell &a, const PlacedCell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    std::stable_sort(sheet.cells.begin(), sheet.cells.end(), before);
    std::vector<PlacedCell> unique;
    unique.reserve(sheet.cells.size());
    for (auto &c : sheet.cells) {
        if (!unique.empty() && !before(unique.back(), c))
            unique.back() = std::move(c);
        else
            unique.push_back(std::move(c));
    }
    sheet.cells = std::move(unique);
    return sheet;
}

} // namespace workbook
