/*
 * Converts values for a Field. coerce turns any incoming variant into the representation of the
 * field's type or throws InvalidValueError, and outOfRange then checks the limits of a server
 * column. valueToWrite combines the two, and setValue writes its result into the dataset's edit
 * buffer at this field's index. variantToText gives a locale-independent text, used by String
 * coercion and asString, and fieldRefusalMessage turns some SQLSTATE codes into captions for the
 * user.
 */
#include "platform/data/Field.h"

#include "platform/data/DataError.h"
#include "platform/data/Dataset.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace data {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return QStringLiteral("String");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::LargeInt: return QStringLiteral("LargeInt");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Numeric: return QStringLiteral("Numeric");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::Bytes: return QStringLiteral("Bytes");
    }
    // An unlisted enum value gives an empty name.
    return {};
}

// The shortest digits that read back as the same number, in plain decimals: a quantity of
// 100000 is "100000", not "1e+05". (The longest plain form of a double is under 400 characters.)
static QString shortestNumber(double v)
{
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc())
        res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString variantToText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Output is independent of the locale: dates in ISO form, date-times and times with
    // milliseconds, Booleans as True/False.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return shortestNumber(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QString Field::asString() const { return variantToText(value()); }
int Field::asInteger() const { return value().toInt(); }
qint64 Field::asLargeInt() const { return value().toLongLong(); }
double Field::asFloat() const { return value().toDouble(); }
bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        // Text is trimmed and lower-cased; any text other than these four is false.
        return s == u"true" || s == u"t" || s == u"1" || s == u"yes";
    }
    return v.toBool();
}
QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}
QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return v.toDateTime();
}

void Field::setValue(const QVariant &value)
{
    // valueToWrite throws before anything reaches the edit buffer.
    m_dataset->setCurrentValue(m_index, valueToWrite(value));
}

QVariant Field::valueToWrite(const QVariant &value) const
{
    QVariant out = coerce(value);
    const QString why = outOfRange(out);
    if (!why.isEmpty())
        throw InvalidValueError(value.typeId() == QMetaType::Double ? variantToText(value) : value.toString(),
                                displayLabel(), why);
    return out;
}

// The server refuses what it cannot store (PostgreSQL: numeric rounds to its scale, then allows
// precision - scale whole digits; varchar(n) and char(n) take n characters, longer text only
// when the rest is spaces, which it drops).
QString Field::outOfRange(const QVariant &v) const
{
    // Only server columns are checked, and null always passes.
    if (!m_def.serverColumn || !v.isValid() || v.isNull())
        return {};
    switch (m_def.type) {
    case FieldType::Numeric: {
        if (m_def.precision <= 0)
            return {};
        const int whole = m_def.precision - m_def.scale;
        // Precision 5, scale 2: 999.994 scales to 99999 and passes; 999.995 rounds to 100000,
        // which is not below 10^5, and is refused with 3 whole digits.
        const double scaled = std::round(std::abs(v.toDouble()) * std::pow(10.0, m_def.scale));
        if (!(scaled < std::pow(10.0, m_def.precision)))
            return whole > 0 ? QStringLiteral("cel mult %1 cifre inainte de virgula").arg(whole)
                             : QStringLiteral("mai mic decat 1");
        return {};
    }
    case FieldType::Integer:
        // Only columns marked smallInt are held to the 16-bit range.
        if (m_def.smallInt && (v.toInt() < -32768 || v.toInt() > 32767))
            return QStringLiteral("intre -32768 si 32767");
        return {};
    case FieldType::String: {
        if (m_def.size <= 0)
            return {};
        const QString s = v.toString();
        // Length counts code points, so a surrogate pair is one character.
        const QList<uint> chars = s.toUcs4();
        if (chars.size() <= m_def.size)
            return {};
        // Size 3: "abc  " passes because the rest is spaces; "abcd" is refused.
        for (qsizetype i = m_def.size; i < chars.size(); ++i)
            if (chars[i] != u' ')
                return QStringLiteral("cel mult %1 caractere").arg(m_def.size);
        return {};
    }
    default:
        return {};
    }
}

QString fieldRefusalMessage(const QString &sqlState, const QString &caption)
{
    const QString of = caption.isEmpty() ? QString() : QStringLiteral(" pentru \"%1\"").arg(caption);
    // SQLSTATE 22003 is a numeric value out of range, 22001 a string too long, 23502 a not-null
    // violation.
    if (sqlState == u"22003")
        return QStringLiteral("Valoare in afara domeniului permis%1.").arg(of);
    if (sqlState == u"22001")
        return QStringLiteral("Text prea lung%1.").arg(of);
    if (sqlState == u"23502")
        return caption.isEmpty() ? QStringLiteral("Un camp obligatoriu nu este completat.")
                                 : QStringLiteral("Campul \"%1\" trebuie completat.").arg(caption);
    // Other codes give an empty text, leaving the caller to word the message.
    return {};
}

static QDate parseDate(const QString &s)
{
    // Patterns are tried in this order, then ISO with milliseconds; an invalid QDate means none
    // matched.
    for (const char *fmt : {"yyyy-MM-dd", "dd.MM.yyyy", "yyyyMMdd", "dd/MM/yyyy"}) {
        QDate d = QDate::fromString(s, QString::fromLatin1(fmt));
        if (d.isValid())
            return d;
    }
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    return dt.date();
}

static bool isFloating(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// A fractional value put into a whole-number field is rounded; one beyond the field's range
// (or not finite) is refused instead of converted with undefined behaviour.
template<typename Int> Int roundedInRange(double d, bool &ok)
{
    const double r = std::round(d);
    // the bounds are powers of two, exact as doubles: [-2^(n-1), 2^(n-1))
    constexpr double lo = double(std::numeric_limits<Int>::min());
    constexpr double hi = -lo;
    // For int, lo is -2147483648 and hi 2147483648: 2147483647.6 rounds to hi and is refused, and
    // so are NaN and infinities.
    ok = std::isfinite(r) && r >= lo && r < hi;
    return ok ? Int(r) : Int(0);
}

// Why a whole-number field refused a value: its type's bounds, when the value was a number.
static QString wholeRangeOf(FieldType type, const QVariant &v)
{
    if (type != FieldType::Integer && type != FieldType::LargeInt)
        return {};
    bool number = false;
    const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&number) : v.toDouble(&number);
    const double lo = type == FieldType::Integer ? double(std::numeric_limits<int>::min())
                                                 : double(std::numeric_limits<qint64>::min());
    // A number within the bounds gives no reason, since its fraction alone made it fail.
    if (!number || (d >= lo && d < -lo))
        return {}; // not a number, or a fraction: the type says it
    return type == FieldType::Integer
        ? QStringLiteral("intre %1 si %2").arg(std::numeric_limits<int>::min()).arg(std::numeric_limits<int>::max())
        : QStringLiteral("intre %1 si %2").arg(std::numeric_limits<qint64>::min()).arg(std::numeric_limits<qint64>::max());
}

QVariant Field::coerce(const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    const bool isText = v.typeId() == QMetaType::QString;
    // Blank text clears any non-text field instead of failing conversion.
    if (isText && m_def.type != FieldType::String && v.toString().trimmed().isEmpty())
        return {};
    bool ok = true;
    QVariant out;
    switch (m_def.type) {
    case FieldType::String:
        // Text of a number, date or Boolean follows variantToText, so 100000.0 is stored as
        // "100000".
        out = variantToText(v);
        break;
    case FieldType::Integer:
        if (isFloating(v))
            out = roundedInRange<int>(v.toDouble(), ok);
        else
            out = isText ? QVariant(v.toString().trimmed().toInt(&ok)) : QVariant(v.toInt(&ok));
        break;
    case FieldType::LargeInt:
        if (isFloating(v))
            out = qlonglong(roundedInRange<qint64>(v.toDouble(), ok));
        else
            out = isText ? QVariant(v.toString().trimmed().toLongLong(&ok)) : QVariant(v.toLongLong(&ok));
        break;
    case FieldType::Float:
    case FieldType::Numeric:
        if (isText) {
            QString s = v.toString().trimmed();
            // C-locale parsing first, then the user's locale, so both "1.5" and a locale form such
            // as "1,5" can succeed.
            double d = s.toDouble(&ok);
            if (!ok) {
                d = QLocale().toDouble(s, &ok);
            }
            out = d;
        } else {
            out = v.toDouble(&ok);
        }
        break;
    case FieldType::Boolean:
        if (isText) {
            const QString s = v.toString().trimmed().toLower();
            // Boolean conversion never fails: unknown text is false.
            out = (s == u"true" || s == u"t" || s == u"1" || s == u"yes");
        } else {
            out = v.toBool();
        }
        break;
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDateTime)
            out = v.toDateTime().date();
        else if (isText)
            out = parseDate(v.toString().trimmed());
        else
            out = v.toDate();
        // An unparsable date leaves an invalid QDate, which turns into a refusal.
        ok = out.toDate().isValid();
        break;
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDate)
            out = v.toDate().startOfDay();
        else if (isText) {
            // Text is read as ISO first, then as a bare date at the start of its day.
            QDateTime dt = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = parseDate(v.toString().trimmed()).startOfDay();
            out = dt;
        } else
            out = v.toDateTime();
        ok = out.toDateTime().isValid();
        break;
    case FieldType::Time:
        // Time text is accepted only in ISO form.
        out = isText ? QVariant(QTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs)) : QVariant(v.toTime());
        ok = out.toTime().isValid();
        break;
    case FieldType::Bytes:
        out = v.toByteArray();
        break;
    }
    if (!ok)
        throw InvalidValueError(v.toString(), displayLabel(), wholeRangeOf(m_def.type, v));
    return out;
}

} // namespace data
