#include "services/workbook/u_fmxProcConversie.h"

#include "services/workbook/WorkbookReader.h"

#include "platform/data/DisplayFormat.h"
#include "platform/ui/Messages.h"

#include <QBuffer>
#include <QLocale>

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

// JSON objects written by hand, because their members must keep the order of the columns
// (and a repeated heading stays repeated) where a QJsonObject would sort them.
QString jsonString(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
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
    return out;
}

class JsonRows
{
public:
    void beginRow() { m_text += m_text.size() > 1 ? QLatin1String(",{") : QLatin1String("{"); m_first = true; }
    void member(const QString &name, const QString &value)
    {
        if (!m_first)
            m_text += u',';
        m_first = false;
        m_text += jsonString(name) + u':' + jsonString(value);
    }
    void endRow() { m_text += u'}'; }
    QString text() const { return m_text + u']'; }

private:
    QString m_text = QStringLiteral("[");
    bool m_first = true;
};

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

QString TfmxProcConversie::OExcelInArieJson(const QString &pFisierExcel, int pSheetindex)
{
    workbook::Sheet sheet;
    try {
        sheet = workbook::readSheet(pFisierExcel, pSheetindex);
    } catch (const workbook::WorkbookError &e) {
        throw ui::UserError(e.message());
    }
    JsonRows rows;
    // the reader keeps only the cells holding a value, in row order; the gaps are ""
    auto cell = sheet.cells.cbegin();
    const auto end = sheet.cells.cend();
    QStringList names(sheet.columnCount);
    for (; cell != end && cell->row == 0; ++cell)
        names[cell->column] = cellText(cell->value);
    for (int r = 1; r < sheet.rowCount; ++r) {
        rows.beginRow();
        for (int c = 0; c < sheet.columnCount; ++c) {
            const bool here = cell != end && cell->row == r && cell->column == c;
            rows.member(names[c], here ? cellText(cell->value) : QString());
            if (here)
                ++cell;
        }
        rows.endRow();
    }
    return rows.text();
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
            rows.member(QLatin1String(name), fields.value(column - 1));
        rows.endRow();
    }
    auto out = std::make_unique<QBuffer>();
    out->setData(rows.text().toUtf8());
    out->open(QIODevice::ReadOnly);
    return out;
}
