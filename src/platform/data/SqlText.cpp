#include "platform/data/SqlText.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <limits>

namespace data {

static bool isIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
static bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

ParsedSql parseSql(const QString &sql)
{
    ParsedSql out;
    QString text;
    text.reserve(sql.size() + 8);
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // E'...' (or e'...'): an escape-string literal, where a backslash escapes the next
        // character, \' included; E directly after a name (date'...') is not one
        const bool escapeString = (c == u'E' || c == u'e') && i + 1 < n && sql[i + 1] == u'\''
            && (i == 0 || !isIdentChar(sql[i - 1]));
        if (escapeString || c == u'\'' || c == u'"') { // literal or quoted identifier; doubled quote escapes
            const int start = i;
            const QChar q = escapeString ? u'\'' : c;
            i += escapeString ? 2 : 1;
            while (i < n) {
                if (escapeString && sql[i] == u'\\') {
                    i += 2;
                    continue;
                }
                if (sql[i] == q) {
                    if (i + 1 < n && sql[i + 1] == q) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            i = std::min(i, n);
            text += QStringView(sql).mid(start, i - start);
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const int start = i;
            while (i < n && sql[i] != u'\n')
                ++i;
            text += QStringView(sql).mid(start, i - start);
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            text += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == u'$' && (i == 0 || !isIdentChar(sql[i - 1]))) {
            // dollar quote $tag$ ... $tag$
            // the tag is empty or a name (letters, digits, _; not starting with a digit): $1 is not one
            int j = i + 1;
            if (j < n && !sql[j].isDigit())
                while (j < n && isIdentChar(sql[j]))
                    ++j;
            if (j < n && sql[j] == u'$') {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = sql.indexOf(tag, j + 1);
                const int stop = end < 0 ? n : end + int(tag.size());
                text += QStringView(sql).mid(i, stop - i);
                i = stop;
            } else {
                text += c;
                ++i;
            }
        } else if (c == u':') {
            if (i + 1 < n && (sql[i + 1] == u':' || sql[i + 1] == u'=')) { // ::cast or :=
                text += QStringView(sql).mid(i, 2);
                i += 2;
            } else if (i + 1 < n && isIdentStart(sql[i + 1])) {
                int j = i + 1;
                while (j < n && isIdentChar(sql[j]))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                int idx = -1;
                for (int k = 0; k < out.names.size(); ++k)
                    if (out.names[k].compare(name, Qt::CaseInsensitive) == 0) {
                        idx = k;
                        break;
                    }
                if (idx < 0) {
                    out.names << name;
                    idx = int(out.names.size()) - 1;
                }
                text += u'$' + QString::number(idx + 1);
                i = j;
            } else {
                text += c;
                ++i;
            }
        } else {
            text += c;
            ++i;
        }
    }
    out.text = text.toUtf8();
    return out;
}

// A date of a year before 1 (QDate's -44 is 44 BC) or after 9999 as the server writes it, which
// Qt's ISO form leaves empty: "0044-03-15", to be followed by " BC" after the whole value.
static bool otherYear(const QDate &d)
{
    return d.isValid() && (d.year() < 1 || d.year() > 9999);
}

static QString anyYearDate(const QDate &d)
{
    return QString::asprintf("%04d-%02d-%02d", std::abs(d.year()), d.month(), d.day());
}

static QByteArray shortestDouble(double v)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QByteArray(buf, int(res.ptr - buf));
}

std::optional<QByteArray> toPgText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "t" : "f");
    case QMetaType::Double:
    case QMetaType::Float:
        return shortestDouble(v.toDouble());
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (otherYear(d))
            return (anyYearDate(d) + (d.year() < 0 ? QStringLiteral(" BC") : QString())).toLatin1();
        return d.toString(Qt::ISODate).toLatin1();
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const int off = dt.offsetFromUtc();
        const QDate d = dt.date();
        QString s = otherYear(d) ? anyYearDate(d) + dt.toString(QStringLiteral(" HH:mm:ss.zzz"))
                                 : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        s += QString::asprintf("%c%02d:%02d", off < 0 ? '-' : '+', std::abs(off) / 3600, (std::abs(off) % 3600) / 60);
        if (otherYear(d) && d.year() < 0)
            s += QStringLiteral(" BC");
        return s.toLatin1();
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QByteArray:
        return v.toByteArray();
    default:
        return v.toString().toUtf8();
    }
}

std::optional<QByteArray> toPgParam(const QVariant &value, const QString &what)
{
    std::optional<QByteArray> text = toPgText(value);
    if (text)
        refuseNul(*text, what);
    return text;
}

PgParams Params::bind(const QStringList &names) const
{
    PgParams out;
    out.reserve(size_t(names.size()));
    for (const QString &n : names)
        out.push_back(toPgParam(value(n), QStringLiteral("parametrului :") + n));
    return out;
}

FieldType fieldTypeForOid(unsigned oid)
{
    switch (oid) {
    case 16: return FieldType::Boolean;
    case 20: return FieldType::LargeInt;
    case 21:
    case 23:
    case 26: return FieldType::Integer;
    case 700:
    case 701: return FieldType::Float;
    case 1700:
    case 790: return FieldType::Numeric;
    case 1082: return FieldType::Date;
    case 1114:
    case 1184: return FieldType::DateTime;
    case 1083:
    case 1266: return FieldType::Time;
    case 17: return FieldType::Bytes;
    default: return FieldType::String;
    }
}

std::vector<FieldDef> resultFieldDefs(const PGresult *res)
{
    std::vector<FieldDef> defs;
    const int n = PQnfields(res);
    defs.reserve(size_t(n));
    for (int c = 0; c < n; ++c) {
        FieldDef d;
        d.name = QString::fromUtf8(PQfname(res, c));
        const Oid oid = PQftype(res, c);
        d.type = fieldTypeForOid(oid);
        const int mod = PQfmod(res, c);
        if ((oid == 1043 || oid == 1042) && mod > 4)
            d.size = mod - 4;
        if (oid == 1700 && mod >= 4) {
            // (precision << 16 | scale) + 4, the scale an 11-bit signed number
            d.precision = ((mod - 4) >> 16) & 0xffff;
            d.scale = (((mod - 4) & 0x7ff) ^ 0x400) - 0x400;
        }
        d.smallInt = oid == 21;
        defs.push_back(d);
    }
    return defs;
}

// "HH:MM:SS[.ffffff]" -> time; returns characters consumed.
static int parseTime(const char *p, int len, QTime &out)
{
    if (len < 8)
        return 0;
    const int h = fixedDigits(p, 2), m = fixedDigits(p + 3, 2), s = fixedDigits(p + 6, 2);
    int i = 8, ms = 0;
    if (i < len && p[i] == '.') {
        ++i;
        int scale = 100, frac = 0;
        while (i < len && p[i] >= '0' && p[i] <= '9') {
            frac += (p[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
        ms = frac;
    }
    out = QTime(h, m, s, ms);
    return i;
}

std::optional<QByteArray> resultText(const PGresult *res, int row, int column)
{
    if (PQgetisnull(res, row, column))
        return std::nullopt;
    return QByteArray(PQgetvalue(res, row, column), PQgetlength(res, row, column));
}

namespace {

// How a column's values are decoded: the field type, with money apart (its text carries a
// currency sign and group separators).
enum class Decode : unsigned char { Text, Integer, LargeInt, Float, Money, Boolean, Date, DateTime, Time, Bytes };

Decode decodeFor(FieldType type, unsigned oid)
{
    switch (type) {
    case FieldType::String: return Decode::Text;
    case FieldType::Integer: return Decode::Integer;
    case FieldType::LargeInt: return Decode::LargeInt;
    case FieldType::Float:
    case FieldType::Numeric: return oid == 790 ? Decode::Money : Decode::Float;
    case FieldType::Boolean: return Decode::Boolean;
    case FieldType::Date: return Decode::Date;
    case FieldType::DateTime: return Decode::DateTime;
    case FieldType::Time: return Decode::Time;
    case FieldType::Bytes: return Decode::Bytes;
    }
    return Decode::Text;
}

// ASCII text (most of a list's values) is widened in one pass into a string of its final size;
// anything else goes through the UTF-8 decoder.
Q_ALWAYS_INLINE QString textOf(const char *v, int len)
{
    if (len > 0) {
        QString s(len, Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(s.data());
        unsigned char high = 0;
        for (int i = 0; i < len; ++i) {
            const auto c = static_cast<unsigned char>(v[i]);
            high |= c;
            out[i] = c;
        }
        if (!(high & 0x80))
            return s;
    }
    // The decoder drops a byte-order mark at the start; the value keeps what the server holds.
    int marks = 0;
    while (len - 3 * marks >= 3 && std::memcmp(v + 3 * marks, "\xEF\xBB\xBF", 3) == 0)
        ++marks;
    if (marks)
        return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(v + 3 * marks, len - 3 * marks);
    return QString::fromUtf8(v, len);
}

// The string is moved into a variant made with an empty one: a QString handed to QVariant's
// constructor is copied, and that copy costs two locked reference-count updates per value.
// (A variant made from the bare type would be a null one.)
Q_ALWAYS_INLINE QVariant textValue(const char *v, int len)
{
    QVariant out{QString()};
    out.setValue(textOf(v, len));
    return out;
}

// Forms that are rare, or cost far more than a call anyway, stay out of the inlined path.
Q_NEVER_INLINE QVariant moneyValue(const char *v, int len)
{
    return QString::fromUtf8(v, len).remove(QRegularExpression(QStringLiteral("[^0-9.\\-]"))).toDouble();
}

Q_NEVER_INLINE QVariant zonedDateTime(const QDate &d, const QTime &t, const char *tz, int tzLen)
{
    int secs = fixedDigits(tz + 1, 2) * 3600;
    if (tzLen >= 6)
        secs += fixedDigits(tz + 4, 2) * 60;
    if (tzLen >= 9) // a zone's local mean time before standard time: "+01:44:24"
        secs += fixedDigits(tz + 7, 2);
    if (tz[0] == '-')
        secs = -secs;
    return QDateTime(d, t, QTimeZone(secs)).toLocalTime();
}

// Whether an ISO date or time stamp is of a year before 1: "0044-03-15 BC", "0001-12-31 23:00:00+00 BC".
bool beforeChrist(const char *v, int len)
{
    return len > 3 && std::memcmp(v + len - 3, " BC", 3) == 0;
}

// The date at the start of an ISO text of any year (five digits and more after 9999; a year BC
// counted as QDate counts it, 1 BC being -1), and the characters it takes; 0 where none is.
int parseAnyDate(const char *v, int len, bool bc, QDate &out)
{
    int i = 0, year = 0;
    while (i < len && i < 9 && v[i] >= '0' && v[i] <= '9')
        year = year * 10 + (v[i++] - '0');
    if (i < 4 || i + 6 > len || v[i] != '-' || v[i + 3] != '-')
        return 0;
    out = QDate(bc ? -year : year, fixedDigits(v + i + 1, 2), fixedDigits(v + i + 4, 2));
    return i + 6;
}

Q_NEVER_INLINE QVariant unusualDate(const char *v, int len)
{
    const bool bc = beforeChrist(v, len);
    QDate d;
    if (bc)
        len -= 3;
    return parseAnyDate(v, len, bc, d) == len ? d : QDate(); // infinity: invalid
}

// A time stamp's time of day and zone, after its date.
Q_ALWAYS_INLINE QVariant dateTimeValue(const QDate &d, const char *p, int len)
{
    QTime t;
    const int used = parseTime(p, len, t);
    const char *tz = p + used;
    const int tzLen = len - used;
    if (tzLen > 0 && (tz[0] == '+' || tz[0] == '-'))
        return zonedDateTime(d, t, tz, tzLen);
    return QDateTime(d, t);
}

Q_NEVER_INLINE QVariant unusualDateTime(const char *v, int len)
{
    const bool bc = beforeChrist(v, len);
    QDate d;
    if (bc)
        len -= 3;
    const int used = parseAnyDate(v, len, bc, d);
    if (!used || used >= len || v[used] != ' ')
        return QDateTime(); // infinity
    return dateTimeValue(d, v + used + 1, len - used - 1);
}

Q_NEVER_INLINE QVariant bytesValue(const char *v, int len)
{
    if (len >= 2 && v[0] == '\\' && v[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(v + 2, len - 2));
    return QByteArray(v, len);
}

Q_ALWAYS_INLINE QVariant decode(const char *v, int len, Decode how)
{
    switch (how) {
    case Decode::Text:
        return textValue(v, len);
    case Decode::Boolean:
        return v[0] == 't';
    case Decode::Integer: {
        long long n = 0;
        std::from_chars(v, v + len, n);
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return qlonglong(n); // an oid past 2^31 keeps its value
        return int(n);
    }
    case Decode::LargeInt: {
        long long n = 0;
        std::from_chars(v, v + len, n);
        return qlonglong(n);
    }
    case Decode::Float: {
        double d = 0;
        std::from_chars(v, v + len, d);
        if (len >= 3 && (std::strncmp(v, "NaN", 3) == 0))
            return std::numeric_limits<double>::quiet_NaN();
        return d;
    }
    case Decode::Money:
        return moneyValue(v, len);
    case Decode::Date:
        if (len == 10)
            return QDate(fixedDigits(v, 4), fixedDigits(v + 5, 2), fixedDigits(v + 8, 2));
        return unusualDate(v, len);
    case Decode::DateTime:
        // a year of four digits AD is the rule; any other one, and infinity, read apart
        if (len < 19 || v[4] != '-' || v[len - 1] == 'C')
            return unusualDateTime(v, len);
        return dateTimeValue(QDate(fixedDigits(v, 4), fixedDigits(v + 5, 2), fixedDigits(v + 8, 2)), v + 11, len - 11);
    case Decode::Time: {
        QTime t;
        parseTime(v, len, t);
        return t;
    }
    case Decode::Bytes:
        return bytesValue(v, len);
    }
    return textValue(v, len);
}

Q_ALWAYS_INLINE QVariant valueAt(const PGresult *res, int row, int column, Decode how)
{
    // only an empty value can be null: most values need no separate null test
    const int len = PQgetlength(res, row, column);
    if (len == 0 && PQgetisnull(res, row, column))
        return {};
    return decode(PQgetvalue(res, row, column), len, how);
}

} // namespace

QVariant resultValue(const PGresult *res, int row, int column, FieldType type)
{
    return valueAt(res, row, column, decodeFor(type, PQftype(res, column)));
}

PgRowSource::PgRowSource(PgResult res, const std::vector<FieldDef> &defs) : m_res(std::move(res))
{
    m_decode.reserve(defs.size());
    for (size_t c = 0; c < defs.size(); ++c)
        m_decode.push_back(static_cast<unsigned char>(decodeFor(defs[c].type, PQftype(m_res.get(), int(c)))));
}

QByteArrayView PgRowSource::view(int row, int column) const
{
    const int len = PQgetlength(m_res.get(), row, column);
    if (len == 0 && PQgetisnull(m_res.get(), row, column))
        return {};
    return {PQgetvalue(m_res.get(), row, column), len};
}

QVariant PgRowSource::value(int row, int column) const
{
    if (size_t(column) >= m_decode.size())
        return {};
    return valueAt(m_res.get(), row, column, static_cast<Decode>(m_decode[size_t(column)]));
}

bool PgRowSource::isNull(int row, int column) const
{
    if (size_t(column) >= m_decode.size())
        return true;
    return PQgetlength(m_res.get(), row, column) == 0 && PQgetisnull(m_res.get(), row, column);
}

} // namespace data
