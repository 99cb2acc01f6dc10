#include "services/workbook/WorkbookReader.h"

#include "platform/net/XmlScreen.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace workbook {

namespace {

// Excel's own limits: 1,048,576 rows and 16,384 columns (XFD).
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;
// How much of a part is inflated at a time: the parser holds no more than this of it.
constexpr qint64 kChunkBytes = 64 * 1024;

class Package
{
public:
    explicit Package(const QString &path) : m_zip(path), m_fileSize(QFileInfo(path).size())
    {
        if (!m_zip.open(QuaZip::mdUnzip))
            throw WorkbookError(QStringLiteral("Fisierul \"%1\" nu este un registru Excel (.xlsx) care poate fi citit.")
                                    .arg(path));
    }

    bool has(const QString &name) { return m_zip.setCurrentFile(name); }
    QuaZip &zip() { return m_zip; }
    // no entry holds more compressed bytes than the file
    qint64 fileSize() const { return m_fileSize; }
    // XML inflated so far, all parts together
    qint64 xmlBytes = 0;

private:
    QuaZip m_zip;
    qint64 m_fileSize;
};

// One XML part of the package, inflated chunk by chunk as its parser asks for more, so that
// neither the inflated part nor its decoded text is ever held whole. Every token comes through
// next(), which refuses what the guard refuses, a part inflating past its bound, and bad XML.
class XmlPart
{
public:
    XmlPart(Package &pkg, const QString &name) : m_pkg(pkg), m_name(name), m_file(&pkg.zip())
    {
        if (!pkg.zip().setCurrentFile(name))
            throw WorkbookError(QStringLiteral("Registrul nu are partea %1.").arg(name));
        QuaZipFileInfo64 info;
        if (!pkg.zip().getCurrentFileInfo(&info))
            throw WorkbookError(QStringLiteral("Partea %1 a registrului nu poate fi citita.").arg(name));
        const qint64 stored = std::min<qint64>(qint64(std::min<quint64>(info.compressedSize, quint64(kMaxPartBytes))),
                                               pkg.fileSize());
        m_limit = std::min(kMaxPartBytes, std::max(kSmallPartBytes, kMaxInflateRatio * stored));
        m_stored = stored;
        if (info.uncompressedSize > quint64(m_limit))
            tooLarge();
        if (!m_file.open(QIODevice::ReadOnly))
            throw WorkbookError(QStringLiteral("Partea %1 a registrului nu poate fi citita.").arg(name));
    }

    const QString &name() const { return m_name; }
    const QXmlStreamReader &xml() const { return m_xml.reader(); }
    bool atEnd() const { return m_ended; }

    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            QXmlStreamReader::TokenType tok;
            try {
                tok = m_xml.readNext();
            } catch (net::XmlScreen::Refused why) {
                refuse(why);
            }
            if (tok == QXmlStreamReader::EndDocument) {
                m_ended = true;
                // what follows the document is only read for the entry's checksum, and decoded to
                // find whether the part ends with a whole character
                for (QByteArray rest = nextChunk(); !rest.isEmpty(); rest = nextChunk())
                    m_decoder.decode(rest);
                m_decoder.finish();
                refuseUndecoded();
            }
            if (tok != QXmlStreamReader::Invalid)
                return tok;
            if (xml().error() == QXmlStreamReader::PrematureEndOfDocumentError && feed())
                continue;
            throw WorkbookError(QStringLiteral("Partea %1 a registrului nu este XML valid: %2").arg(m_name, xml().errorString()));
        }
    }

    // The text of the element just opened, which holds no element.
    QString elementText()
    {
        QString text;
        for (;;) {
            const auto tok = next();
            if (tok == QXmlStreamReader::Characters)
                text += xml().text();
            else if (tok == QXmlStreamReader::EndElement)
                return text;
            else if (tok == QXmlStreamReader::StartElement)
                throw WorkbookError(QStringLiteral("Partea %1 a registrului nu este XML valid: elementul <%2> nu poate "
                                                   "cuprinde alte elemente.").arg(m_name, xml().name().toString()));
        }
    }

    // Reads on past the end of the element just opened.
    void skipElement()
    {
        for (int depth = 1; depth > 0;) {
            const auto tok = next();
            if (tok == QXmlStreamReader::StartElement)
                ++depth;
            else if (tok == QXmlStreamReader::EndElement)
                --depth;
        }
    }

private:
    // The next chunk of the part, counted against its bound; empty at its end, where the
    // entry's checksum is checked.
    QByteArray nextChunk()
    {
        if (m_eof)
            return {};
        QByteArray chunk = m_file.read(kChunkBytes);
        if (chunk.isEmpty()) {
            m_eof = true;
            const bool readFailed = m_file.getZipError() != UNZ_OK;
            m_file.close();
            if (readFailed || m_file.getZipError() != UNZ_OK)
                throw WorkbookError(QStringLiteral("Partea %1 a registrului este deteriorata.").arg(m_name));
            return {};
        }
        m_pkg.xmlBytes += chunk.size();
        if ((m_read += chunk.size()) > m_limit)
            tooLarge();
        return chunk;
    }

    // The next chunk to the parser; false at the end of the part.
    bool feed()
    {
        const QByteArray chunk = nextChunk();
        if (chunk.isEmpty()) {
            m_decoder.finish(); // a character the part's end cuts is no text either
            refuseUndecoded();
            return false;
        }
        // the parser is given the decoded text, so that it reads the very characters the guard
        // read, whatever encoding the part's declaration names
        QString text;
        try {
            if (m_read == chunk.size())
                m_decoder = net::XmlTextDecoder(net::xmlDecoderFor(chunk));
            text = m_decoder.decode(chunk);
        } catch (net::XmlScreen::Refused why) {
            refuse(why);
        }
        refuseUndecoded();
        try {
            m_xml.addData(text);
        } catch (net::XmlScreen::Refused why) {
            refuse(why);
        }
        return true;
    }

    // what the parser, reading the bytes itself, refused: a text read otherwise than written
    void refuseUndecoded() const
    {
        if (m_decoder.hasError())
            throw WorkbookError(QStringLiteral("Partea %1 a registrului are octeti care nu sunt text %2; nu se citeste.")
                                    .arg(m_name, QString::fromLatin1(m_decoder.name())));
    }

    [[noreturn]] void refuse(net::XmlScreen::Refused why) const
    {
        using Refused = net::XmlScreen::Refused;
        const QString part = QStringLiteral("Partea %1 a registrului ").arg(m_name);
        switch (why) {
        case Refused::Doctype:
            throw WorkbookError(part + QStringLiteral("are o declaratie DOCTYPE; registrele nu folosesc DTD, asa ca nu "
                                                      "se citeste."));
        case Refused::Attributes:
            throw WorkbookError(part + QStringLiteral("are un element cu mai mult de %1 de atribute (numarate cu ale "
                                                      "elementelor care il cuprind); nu se citeste.")
                                           .arg(kMaxOpenAttributes));
        case Refused::Depth:
            throw WorkbookError(part + QStringLiteral("are elemente imbricate pe mai mult de %1 de niveluri; nu se "
                                                      "citeste.").arg(kMaxDepth));
        case Refused::Namespaces:
            throw WorkbookError(part + QStringLiteral("are un element cu mai mult de %1 de declaratii de spatii de nume "
                                                      "in vigoare; nu se citeste.").arg(kMaxNamespaces));
        case Refused::NamespaceChars:
            throw WorkbookError(part + QStringLiteral("are declaratii de spatii de nume in vigoare de peste %1 de "
                                                      "caractere; nu se citeste.").arg(kMaxNamespaceChars));
        case Refused::Markup:
            throw WorkbookError(part + QStringLiteral("are un marcaj \"<!\" care nu este nici comentariu, nici sectiune "
                                                      "CDATA, sau un comentariu cu \"--\" in el; nu se citeste."));
        case Refused::TokenLength:
            throw WorkbookError(part + QStringLiteral("are un comentariu, o sectiune CDATA sau o instructiune de peste %1 "
                                                      "de caractere; nu se citeste.").arg(kMaxTokenChars));
        case Refused::Declaration:
            break;
        }
        throw WorkbookError(part + QStringLiteral("are o declaratie XML care nu poate fi citita (numeste o codificare "
                                                  "necunoscuta sau alta decat cea in care este scrisa, sau are alte "
                                                  "atribute decat version, encoding si standalone); nu se citeste."));
    }

    [[noreturn]] void tooLarge() const
    {
        if (m_limit == kMaxPartBytes)
            throw WorkbookError(QStringLiteral("Partea %1 a registrului are peste %2 MiB dezarhivata; nu se citeste.")
                                    .arg(m_name).arg(kMaxPartBytes / (1024 * 1024)));
        throw WorkbookError(QStringLiteral("Partea %1 a registrului creste la dezarhivare de peste %2 de ori (din %3 "
                                           "octeti arhivati, peste %4 octeti); nu se citeste.")
                                .arg(m_name).arg(kMaxInflateRatio).arg(m_stored).arg(m_limit));
    }

    Package &m_pkg;
    QString m_name;
    QuaZipFile m_file;
    // workbooks use no DTD, some 25 attributes, some ten levels and fifteen namespaces at the most,
    // and no comment or CDATA section of any length
    net::ScreenedXmlReader m_xml{{.attributes = kMaxOpenAttributes,
                                  .attributesInScope = true,
                                  .depth = kMaxDepth,
                                  .namespaces = kMaxNamespaces,
                                  .namespaceChars = kMaxNamespaceChars,
                                  .tokenChars = kMaxTokenChars}};
    net::XmlTextDecoder m_decoder;
    qint64 m_limit = 0, m_stored = 0, m_read = 0;
    bool m_eof = false, m_ended = false;
};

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
        XmlPart part(pkg, name);
        const QXmlStreamReader &xml = part.xml();
        while (!part.atEnd()) {
            if (part.next() != QXmlStreamReader::StartElement)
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
    }
    QHash<QString, QString> worksheetTargets; // relationship id -> part, worksheets only
    QSet<QString> otherSheets;
    {
        const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
        XmlPart part(pkg, rels);
        const QXmlStreamReader &xml = part.xml();
        while (!part.atEnd()) {
            if (part.next() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
                continue;
            const auto attrs = xml.attributes();
            const QString id = attrs.value(QLatin1String("Id")).toString();
            if (isWorksheet(attrs.value(QLatin1String("Type"))))
                worksheetTargets.insert(id, resolveTarget(attrs.value(QLatin1String("Target")).toString()));
            else
                otherSheets.insert(id);
        }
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
QString readRichText(XmlPart &part)
{
    const QXmlStreamReader &xml = part.xml();
    QString text;
    int depth = 0;    // of the element just opened, below the <si> or <is>
    int phonetic = 0; // open <rPh> elements
    int textAt = 0;   // depth of the <t> being read; 0 outside one
    for (;;) {
        const auto tok = part.next();
        if (tok == QXmlStreamReader::StartElement) {
            if (++depth > kMaxTextDepth)
                throw WorkbookError(QStringLiteral("Partea %1 a registrului are un text cu elemente imbricate pe mai "
                                                   "mult de %2 de niveluri.").arg(part.name()).arg(kMaxTextDepth));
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

// The shared strings: their texts end to end and where each ends, so that an empty one costs
// four bytes; a text becomes a string of its own once, when the first cell names it, and the
// cells naming it after that share it.
class SharedStrings
{
public:
    void append(const QString &text)
    {
        m_text += text;
        m_ends.push_back(qint32(m_text.size())); // a part of at most 1 GiB holds fewer characters
    }
    qsizetype size() const { return qsizetype(m_ends.size()); }
    QString at(int i)
    {
        auto made = m_made.find(i);
        if (made == m_made.end()) {
            const qint32 begin = i == 0 ? 0 : m_ends[size_t(i) - 1];
            made = m_made.insert(i, m_text.mid(begin, m_ends[size_t(i)] - begin));
        }
        return *made;
    }

private:
    QString m_text;
    std::vector<qint32> m_ends;
    QHash<int, QString> m_made;
};

SharedStrings readSharedStrings(Package &pkg)
{
    SharedStrings strings;
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    if (!pkg.has(name))
        return strings;
    XmlPart part(pkg, name);
    while (!part.atEnd())
        if (part.next() == QXmlStreamReader::StartElement && part.xml().name() == QLatin1String("si"))
            strings.append(readRichText(part));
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
    XmlPart part(pkg, name);
    const QXmlStreamReader &xml = part.xml();
    bool inCellXfs = false;
    while (!part.atEnd()) {
        const auto tok = part.next();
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
    return kinds;
}

enum class Place { Inside, Outside, Malformed };

// "B12" into column 2, row 12: Outside when it is a reference past XFD or row 1048576.
Place parseReference(QStringView ref, int &row, int &column)
{
    const auto isAsciiLetter = [](QChar c) { return c.unicode() < 0x80 && std::isalpha(c.unicode()); };
    const auto isAsciiDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const QStringView letters = ref.left(std::find_if_not(ref.begin(), ref.end(), isAsciiLetter) - ref.begin());
    const QStringView digits = ref.mid(letters.size());
    if (letters.isEmpty() || digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit))
        return Place::Malformed;
    if (letters.size() > 3 || digits.size() > 7)
        return Place::Outside;
    column = columnNumber(letters);
    row = digits.toInt();
    return column <= kMaxColumn && row >= 1 && row <= kMaxRow ? Place::Inside : Place::Outside;
}

[[noreturn]] void outsideTheSheet(const QString &ref)
{
    throw WorkbookError(QStringLiteral("Foaia are o celula dincolo de ultima coloana (XFD) sau de ultimul rand (%1): %2.")
                            .arg(kMaxRow).arg(ref));
}

// `cell` names the cell, for the refusal of a date past the last day a workbook holds.
Cell serialToDate(double serial, NumberKind kind, bool date1904, const QString &cell)
{
    // day 0 of the 1900 system is 1899-12-31 and its day 60 a 29 February that never was:
    // counting from 1899-12-30 is right from March 1900 on, which every invoice is
    if (!std::isfinite(serial) || serial < 0)
        return serial; // before the dates a workbook can hold: keep the number
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // 31 December 9999, the last day a workbook holds (2958465 in the 1900 system, 2957003 in
    // the 1904 one); a time of day that rounds up to midnight is the day after
    const qint64 lastDay = epoch.daysTo(QDate(9999, 12, 31));
    const auto pastTheLastDay = [&] {
        return WorkbookError(QStringLiteral("Celula %1 are o data dincolo de 31.12.9999 (numarul %2).")
                                 .arg(cell, QString::number(serial, 'g', 17)));
    };
    if (serial >= double(lastDay + 1))
        throw pastTheLastDay();
    qint64 days = qint64(std::floor(serial));
    qint64 msecs = qint64(std::llround((serial - double(days)) * 86400000.0));
    if (msecs >= 86400000) {
        ++days;
        msecs -= 86400000;
    }
    if (days > lastDay)
        throw pastTheLastDay();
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

// The cells holding a value, by their place in the sheet. A cell written again at its place
// keeps the last value and costs nothing more; cells out of order are sorted (and their
// duplicates dropped) whenever they have doubled since the last time, so that what is kept
// follows the distinct cells and the time stays n log n. Every cell counts for the used range;
// with a choice of columns, those of the other columns below the header are not kept.
class CellCollector
{
public:
    // A row at or above the header came after the header was told: the choice of columns may
    // have been made on the wrong row.
    struct Unordered
    {
    };

    explicit CellCollector(const HeaderColumns &columns) : m_columns(columns) {}

    // Whether a cell at this place would be kept, were it to hold a value: false only below the
    // header, in a column not chosen.
    bool keeps(int row, int column) const
    {
        return m_headerRow == 0 || row <= m_headerRow || m_kept.contains(column);
    }

    // A cell holding a value that keeps() leaves out: it counts for the used range only.
    void addPlace(int row, int column)
    {
        m_firstRow = std::min(m_firstRow, row);
        m_lastRow = std::max(m_lastRow, row);
        m_firstColumn = std::min(m_firstColumn, column);
        m_lastColumn = std::max(m_lastColumn, column);
    }

    void add(int row, int column, Cell value)
    {
        addPlace(row, column);
        if (m_columns) {
            // the first cell below the first row seen tells the header; until then every cell
            // read lies in that row or below it, and is kept
            if (m_headerRow == 0 && row > m_firstRow) {
                compact();
                std::vector<PlacedCell> header;
                for (auto c = m_cells.cbegin(); c != m_cells.cend() && c->row == m_firstRow; ++c)
                    header.push_back(*c);
                m_headerRow = m_firstRow;
                m_kept = m_columns(header);
            }
            if (m_headerRow != 0) {
                if (row <= m_headerRow)
                    throw Unordered{};
                if (!m_kept.contains(column))
                    return;
            }
        }
        if (!m_cells.empty()) {
            PlacedCell &last = m_cells.back();
            if (last.row == row && last.column == column) {
                last.value = std::move(value);
                return;
            }
            if (row < last.row || (row == last.row && column < last.column))
                m_sorted = false;
        }
        m_cells.push_back({row, column, std::move(value)});
        if (!m_sorted && m_cells.size() >= m_compactAt) {
            compact();
            m_compactAt = std::max(m_compactAt, 2 * m_cells.size());
        }
    }

    std::vector<PlacedCell> take()
    {
        compact();
        return std::move(m_cells);
    }

    bool empty() const { return m_lastRow == 0; }
    // The used range, of every cell read (kept or not); 1-based and inclusive.
    int firstRow() const { return m_firstRow; }
    int lastRow() const { return m_lastRow; }
    int firstColumn() const { return m_firstColumn; }
    int lastColumn() const { return m_lastColumn; }

private:
    void compact()
    {
        if (m_sorted)
            return;
        // stable: of the cells written at one place, the last stays last
        std::stable_sort(m_cells.begin(), m_cells.end(), [](const PlacedCell &a, const PlacedCell &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        auto out = m_cells.begin();
        for (auto c = m_cells.begin(); c != m_cells.end(); ++c) {
            if (out != m_cells.begin() && std::prev(out)->row == c->row && std::prev(out)->column == c->column)
                *std::prev(out) = std::move(*c);
            else
                *out++ = std::move(*c);
        }
        m_cells.erase(out, m_cells.end());
        m_sorted = true;
    }

    const HeaderColumns &m_columns;
    std::vector<PlacedCell> m_cells;
    bool m_sorted = true;
    size_t m_compactAt = 4096;
    int m_headerRow = 0; // once told, with the columns kept below it
    QSet<int> m_kept;
    int m_firstRow = kMaxRow, m_lastRow = 0, m_firstColumn = kMaxColumn, m_lastColumn = 0;
};

void readCells(Package &pkg, const QString &name, SharedStrings &strings, const std::vector<NumberKind> &styles,
               bool date1904, CellCollector &cells)
{
    XmlPart part(pkg, name);
    const QXmlStreamReader &xml = part.xml();
    int currentRow = 0, nextColumn = 1;
    while (!part.atEnd()) {
        if (part.next() != QXmlStreamReader::StartElement)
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
        int row = currentRow, column = nextColumn;
        QString type;
        int style = 0;
        {
            // copied out before reading on: attributes kept from the parser share its storage,
            // which it would then copy whole at each write (a long namespace URI, once per cell)
            const QXmlStreamAttributes attrs = xml.attributes();
            const QStringView ref = attrs.value(QLatin1String("r"));
            if (!ref.isEmpty()) {
                const Place place = parseReference(ref, row, column);
                if (place == Place::Malformed)
                    throw WorkbookError(QStringLiteral("Foaia are o celula cu adresa gresita: %1.").arg(ref.toString()));
                if (place == Place::Outside)
                    outsideTheSheet(ref.toString());
            } else if (column > kMaxColumn || row < 1) {
                // a cell without a reference follows the one before it, and is bound like one with it
                outsideTheSheet(columnLetters(column) + QString::number(row));
            }
            type = attrs.value(QLatin1String("t")).toString();
            style = attrs.value(QLatin1String("s")).toInt();
        }
        nextColumn = column + 1;
        QString v;
        bool hasValue = false, inlineString = false;
        // of a column the caller does not read, only whether the cell holds a value matters
        const bool keep = cells.keeps(row, column);
        for (;;) {
            const auto tok = part.next();
            if (tok == QXmlStreamReader::StartElement && xml.name() == QLatin1String("v")) {
                if (keep)
                    v = part.elementText();
                else
                    part.skipElement();
                hasValue = true;
            } else if (tok == QXmlStreamReader::StartElement && xml.name() == QLatin1String("is")) {
                if (keep)
                    v = readRichText(part);
                else
                    part.skipElement();
                hasValue = true;
                inlineString = keep;
            } else if (tok == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) {
                break;
            }
        }
        if (!hasValue)
            continue;
        if (!keep) {
            cells.addPlace(row, column);
            continue;
        }
        Cell value;
        if (inlineString || type == QLatin1String("e")) {
            value = v; // an <is> was decoded as it was read
        } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
            value = decodeEscapes(v);
        } else if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = v.toInt(&ok);
            if (!ok || i < 0 || i >= strings.size())
                throw WorkbookError(QStringLiteral("Celula %1 trimite la un text care nu exista.")
                                        .arg(columnLetters(column) + QString::number(row)));
            value = strings.at(i); // shared, not copied, however many cells name it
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
                value = kind == NumberKind::Number
                            ? Cell(d)
                            : serialToDate(d, kind, date1904, columnLetters(column) + QString::number(row));
            }
        }
        cells.add(row, column, std::move(value));
    }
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

QString columnLetters(int number)
{
    QString letters;
    for (; number > 0; number = (number - 1) / 26)
        letters.prepend(QChar(u'A' + (number - 1) % 26));
    return letters;
}

Sheet readSheet(const QString &path, int index, const HeaderColumns &columns)
{
    Package pkg(path);
    const WorkbookInfo info = locateSheet(pkg, index);
    SharedStrings strings = readSharedStrings(pkg);
    const std::vector<NumberKind> styles = readStyles(pkg);

    CellCollector cells(columns);
    try {
        readCells(pkg, info.sheetPart, strings, styles, info.date1904, cells);
    } catch (CellCollector::Unordered) {
        return readSheet(path, index);
    }
    Sheet sheet;
    sheet.xmlBytes = pkg.xmlBytes;
    if (cells.empty())
        return sheet;
    // Checked before anything is made for the range: only the cells holding a value were kept.
    const qint64 height = cells.lastRow() - cells.firstRow() + 1, width = cells.lastColumn() - cells.firstColumn() + 1;
    const qint64 limit = std::max(kMinRangeCells, kRangeCellsPerXmlByte * sheet.xmlBytes);
    if (height * width > limit)
        throw WorkbookError(QStringLiteral("Foaia are %1 randuri x %2 coloane (%3 celule) intre prima si ultima "
                                           "celula completata; pentru acest registru se pot citi cel mult %4 celule "
                                           "(de %5 ori cei %6 octeti XML cititi, dar cel putin %7).")
                                .arg(height).arg(width).arg(height * width).arg(limit).arg(kRangeCellsPerXmlByte)
                                .arg(sheet.xmlBytes).arg(kMinRangeCells));
    sheet.firstRow = cells.firstRow();
    sheet.firstColumn = cells.firstColumn();
    sheet.rowCount = int(height);
    sheet.columnCount = int(width);
    sheet.cells = cells.take();
    for (PlacedCell &c : sheet.cells) {
        c.row -= sheet.firstRow;
        c.column -= sheet.firstColumn;
    }
    return sheet;
}

} // namespace workbook
