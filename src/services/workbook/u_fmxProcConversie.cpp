#include "services/workbook/u_fmxProcConversie.h"

#include "services/workbook/WorkbookReader.h"

#include "platform/data/DisplayFormat.h"
#include "platform/ui/Messages.h"

#include <QBuffer>
#include <QLocale>

#include <algorithm>
#include <unordered_map>

TfmxProcConversie *fmxProcConversie = nullptr;

namespace {

// The regional time of day with seconds, without the time zone a long format may add.
QString timeText(const QLocale &loc, const QTime &t)
{
    QString fmt = loc.timeFormat(QLocale::LongFormat);
    fmt.remove(QLatin1Char('t'));
    return loc.toString(t, fmt.trimmed());
}

// A cell as the user's regional settings write it.
QString cellText(const workbook::Cell &cell)
{
    const QLocale loc;
    switch (cell.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::Double: {
        QLocale numbers = loc;
        numbers.setNumberOptions(QLocale::OmitGroupSeparator);
        return numbers.toString(cell.toDouble(), 'g', 15);
    }
    case QMetaType::Bool:
        return cell.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return loc.toString(cell.toDate(), data::shortDateFormat());
    case QMetaType::QDateTime: {
        const QDateTime dt = cell.toDateTime();
        return loc.toString(dt.date(), data::shortDateFormat()) + u' ' + timeText(loc, dt.time());
    }
    case QMetaType::QTime:
        return timeText(loc, cell.toTime());
    default:
        return cell.toString();
    }
}

// The length of a string written as JSON, quotes included.
qint64 jsonLength(QStringView s)
{
    qint64 n = 2;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        n += u == u'"' || u == u'\\' || u == u'\n' || u == u'\r' || u == u'\t' ? 2 : u < 0x20 ? 6 : 1;
    }
    return n;
}

void appendJson(QString &out, QStringView s)
{
    out += u'"';
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

// JSON objects written by hand, because their members must keep the order of the columns
// (and a repeated heading stays repeated) where a QJsonObject would sort them.
class JsonRows
{
public:
    void reserve(qint64 size) { m_text.reserve(qsizetype(size)); }
    void beginRow() { m_text += m_text.size() > 1 ? QLatin1String(",{") : QLatin1String("{"); m_first = true; }
    void member(QStringView name, QStringView value)
    {
        if (!m_first)
            m_text += u',';
        m_first = false;
        appendJson(m_text, name);
        m_text += u':';
        appendJson(m_text, value);
    }
    void endRow() { m_text += u'}'; }
    QString text() { return std::move(m_text += u']'); }

private:
    QString m_text = QStringLiteral("[");
    bool m_first = true;
};

// What a cell's text costs in the JSON, and whether it holds a NUL. A long text is measured
// once however many cells show it (they share one shared string), so that measuring follows
// the file and not the cells times the text.
class TextCosts
{
public:
    struct Cost
    {
        qint64 json = 2;
        bool nul = false;
    };
    Cost of(const QString &s)
    {
        if (s.size() < 64)
            return measure(s);
        auto [it, added] = m_long.try_emplace(s.constData());
        if (added)
            it->second = measure(s);
        return it->second;
    }

private:
    static Cost measure(QStringView s) { return {jsonLength(s), s.contains(QChar(0))}; }
    std::unordered_map<const QChar *, Cost> m_long; // by the shared text's data
};

QString cellName(const workbook::Sheet &sheet, int row, int column)
{
    return workbook::columnLetters(sheet.firstColumn + column) + QString::number(sheet.firstRow + row);
}

// Reads the records of a CSV text (RFC 4180: quoted fields may hold separators, doubled
// quotes and line breaks). A quote never closed, a quote inside a field that is not quoted, or
// text after a closing quote would silently merge or split records: the file is refused,
// naming the line.
class CsvRecords
{
public:
    explicit CsvRecords(const QString &text) : m_text(text)
    {
        if (m_text.startsWith(QChar(0xFEFF)))
            m_pos = 1;
    }

    // The next record into `fields`; false at the end of the text.
    bool next(QStringList &fields)
    {
        fields.clear();
        if (m_pos >= m_text.size())
            return false;
        const int startLine = m_line;
        QString field;
        enum { FieldStart, Unquoted, Quoted, AfterQuote } state = FieldStart;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (state == Quoted) {
                if (c == u'"') {
                    state = AfterQuote;
                } else {
                    if (c == u'\n')
                        ++m_line;
                    field += c;
                }
                continue;
            }
            if (c == u',') {
                fields << field;
                field.clear();
                state = FieldStart;
            } else if (c == u'\n' || c == u'\r') {
                if (c == u'\r' && m_pos < m_text.size() && m_text[m_pos] == u'\n')
                    ++m_pos;
                ++m_line;
                fields << field;
                return true;
            } else if (c == u'"') {
                if (state == FieldStart) {
                    state = Quoted;
                } else if (state == AfterQuote) {
                    field += u'"'; // a doubled quote inside a quoted field
                    state = Quoted;
                } else {
                    throw ui::UserError(QStringLiteral("Linia %1 a fisierului CSV are ghilimele in interiorul unui camp "
                                                       "fara ghilimele.").arg(m_line));
                }
            } else if (state == AfterQuote) {
                throw ui::UserError(QStringLiteral("Linia %1 a fisierului CSV are text dupa ghilimelele care inchid "
                                                   "un camp.").arg(m_line));
            } else {
                field += c;
                state = Unquoted;
            }
        }
        if (state == Quoted)
            throw ui::UserError(QStringLiteral("Linia %1 a fisierului CSV are ghilimele care nu se inchid.").arg(startLine));
        fields << field;
        return true;
    }

private:
    const QString &m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
};

} // namespace

TfmxProcConversie::TfmxProcConversie(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("fmxProcConversie"));
}

QString TfmxProcConversie::OExcelInArieJson(const QString &pFisierExcel, int pSheetindex, QMap<int, QString> *pRefuzate)
{
    workbook::Sheet sheet;
    try {
        sheet = workbook::readSheet(pFisierExcel, pSheetindex);
    } catch (const workbook::WorkbookError &e) {
        throw ui::UserError(e.message());
    }
    if (pRefuzate)
        pRefuzate->clear();
    // the reader keeps only the cells holding a value, in row order; the gaps are ""
    auto cell = sheet.cells.cbegin();
    const auto end = sheet.cells.cend();
    QStringList names(sheet.columnCount);
    for (; cell != end && cell->row == 0; ++cell) {
        names[cell->column] = cellText(cell->value);
        if (pRefuzate && names[cell->column].contains(QChar(0)))
            throw ui::UserError(QStringLiteral("Celula %1 din capul de tabel contine caracterul NUL (U+0000), pe care "
                                               "baza de date nu il poate pastra; nu s-a citit nimic.")
                                    .arg(cellName(sheet, 0, cell->column)));
    }
    const auto firstValue = cell;

    // The size of the JSON before any of it is written: every row repeats every name, so a
    // few bytes of file can stand for gigabytes of it.
    TextCosts costs;
    const qint64 rows = std::max(0, sheet.rowCount - 1);
    qint64 rowSize = 2 + std::max(0, sheet.columnCount - 1); // braces and commas
    for (const QString &name : std::as_const(names))
        rowSize += costs.of(name).json + 1 + 2; // the name, a colon and an empty value
    qint64 size = 2 + rows * rowSize + std::max<qint64>(0, rows - 1);
    for (auto c = firstValue; c != end; ++c) {
        const TextCosts::Cost cost = costs.of(cellText(c->value));
        if (!(cost.nul && pRefuzate))
            size += cost.json - 2;
    }
    const qint64 limit = std::clamp(kJsonCharsPerXmlByte * sheet.xmlBytes, kMinJsonChars, kMaxJsonChars);
    if (size > limit)
        throw ui::UserError(QStringLiteral("Foaia ar da la conversie un text JSON de %1 caractere (fiecare rand repeta "
                                           "numele coloanelor); pentru acest registru se pot da cel mult %2 caractere "
                                           "(de %3 ori cei %4 octeti XML cititi, intre %5 si %6).")
                                .arg(size).arg(limit).arg(kJsonCharsPerXmlByte).arg(sheet.xmlBytes)
                                .arg(kMinJsonChars).arg(kMaxJsonChars));

    JsonRows json;
    json.reserve(size);
    cell = firstValue;
    for (int r = 1; r < sheet.rowCount; ++r) {
        json.beginRow();
        for (int c = 0; c < sheet.columnCount; ++c) {
            QString text;
            if (cell != end && cell->row == r && cell->column == c) {
                text = cellText(cell->value);
                ++cell;
                if (pRefuzate && costs.of(text).nul) {
                    const QString &name = names[c];
                    const QString column = workbook::columnLetters(sheet.firstColumn + c)
                                           + (name.isEmpty() || name.size() > 64 ? QString() : QStringLiteral(" \"") + name + u'"');
                    QString &why = (*pRefuzate)[r];
                    if (!why.isEmpty())
                        why += u' ';
                    why += QStringLiteral("Celula %1 (randul %2, coloana %3) contine caracterul NUL (U+0000), pe care "
                                          "baza de date nu il poate pastra.")
                               .arg(cellName(sheet, r, c), QString::number(sheet.firstRow + r), column);
                    text.clear();
                }
            }
            json.member(names[c], text);
        }
        json.endRow();
    }
    return json.text();
}

std::unique_ptr<QIODevice> TfmxProcConversie::CsvToJsonFanCourierFactDet(QIODevice &sourceStream)
{
    const QString text = QString::fromUtf8(sourceStream.readAll());
    // columns of the detailed invoice (1-based) and the members they become
    static const std::pair<int, const char *> kept[] = {
        {1, "data"}, {2, "awb"}, {3, "expeditor"}, {8, "destinatar"}, {21, "valoare"}};
    JsonRows rows;
    CsvRecords records(text);
    QStringList fields;
    records.next(fields); // the field names
    while (records.next(fields)) {
        if (fields.size() == 1 && fields.front().isEmpty())
            continue; // a blank line
        rows.beginRow();
        for (const auto &[column, name] : kept)
            rows.member(QString::fromLatin1(name), fields.value(column - 1));
        rows.endRow();
    }
    auto out = std::make_unique<QBuffer>();
    out->setData(rows.text().toUtf8());
    out->open(QIODevice::ReadOnly);
    return out;
}
