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

// One CSV record (RFC 4180: quoted fields may hold separators, doubled quotes and line
// breaks); false at the end of the text.
bool nextRecord(const QString &text, qsizetype &pos, QStringList &fields)
{
    fields.clear();
    if (pos >= text.size())
        return false;
    QString field;
    bool quoted = false;
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (quoted) {
            if (c == u'"') {
                if (pos < text.size() && text[pos] == u'"') {
                    field += u'"';
                    ++pos;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && pos < text.size() && text[pos] == u'\n')
                ++pos;
            break;
        } else {
            field += c;
        }
    }
    fields << field;
    return true;
}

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
    if (!sheet.rows.empty()) {
        const auto &header = sheet.rows.front();
        QStringList names;
        for (const auto &cell : header)
            names << cellText(cell);
        for (size_t r = 1; r < sheet.rows.size(); ++r) {
            rows.beginRow();
            for (size_t c = 0; c < header.size(); ++c)
                rows.member(names[qsizetype(c)], cellText(sheet.rows[r][c]));
            rows.endRow();
        }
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
    qsizetype pos = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    QStringList fields;
    nextRecord(text, pos, fields); // the field names
    while (nextRecord(text, pos, fields)) {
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
