/*
 * Converts field values to the text grids and bound editors show, and typed text back to values.
 * formatValue dispatches on field type: numbers go through formatNumber, which takes fixed and
 * optional decimals and grouping from a small pattern language, and dates and times use Qt
 * patterns. parseDisplayText tries the column's format and then fixed date patterns, and returns
 * the raw text when nothing matches so the field's own conversion can refuse it. Numbers follow
 * the default QLocale, while dates default to dd.MM.yyyy.
 */
#include "platform/data/DisplayFormat.h"

#include <QLocale>

#include <cmath>

namespace data {

namespace {

bool isNumberType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float || t == FieldType::Numeric;
}

bool looksLikeNumberFormat(const QString &f)
{
    // "0.00" and "#,##0" count as number patterns; "dd.MM.yyyy" does not, because of its 'd', 'M'
    // and 'y'.
    return !f.isEmpty() && (f.contains(u'0') || f.contains(u'#'))
        && !f.contains(u'd') && !f.contains(u'M') && !f.contains(u'y');
}

QString formatNumber(double v, const QString &format)
{
    QLocale loc;
    if (!looksLikeNumberFormat(format)) {
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
        // plain decimals: 'g' would show 150000 as "1.5e+05"
        return loc.toString(v, 'f', QLocale::FloatingPointShortest);
    }
    const qsizetype dot = format.indexOf(u'.');
    const QString intPart = dot < 0 ? format : format.left(dot);
    const QString fracPart = dot < 0 ? QString() : format.mid(dot + 1);
    const int minDec = int(fracPart.count(u'0'));
    // For "#,##0.0#": the integer part has ',' so digits are grouped, minDec is 1 and maxDec is 2.
    const int maxDec = minDec + int(fracPart.count(u'#'));
    loc.setNumberOptions(intPart.contains(u',') ? QLocale::NumberOptions() : QLocale::OmitGroupSeparator);
    QString s = loc.toString(v, 'f', maxDec);
    // Trailing zeros are trimmed down to minDec. With "#,##0.0#", 1234.5 is first "1,234.50" in an
    // English locale and then "1,234.5". With "0.###", 2 is "2.000", then "2.", and the bare
    // separator is dropped to give "2".
    if (maxDec > minDec) {
        const QChar dec = loc.decimalPoint().at(0);
        qsizetype keep = s.size();
        const qsizetype decPos = s.lastIndexOf(dec);
        if (decPos >= 0) {
            while (keep > decPos + 1 + minDec && s.at(keep - 1) == u'0')
                --keep;
            if (keep == decPos + 1)
                keep = decPos;
            s.truncate(keep);
        }
    }
    // Rounding can leave a sign on a zero: -0.001 with "0.00" gives "-0.00", which becomes "0.00".
    if (s.startsWith(u'-') && s.mid(1).remove(u'0').remove(loc.decimalPoint()).remove(loc.groupSeparator()).isEmpty())
        s.remove(0, 1); // no "-0.00"
    return s;
}

} // namespace

QString shortDateFormat()
{
    // one way in every window, whatever the locale (C.UTF-8 would give "12 Dec 2026")
    return QStringLiteral("dd.MM.yyyy");
}

QString formatValue(const QVariant &value, FieldType type, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        // Whole numbers use a number pattern only when one is given; otherwise they are plain,
        // ungrouped digits.
        if (looksLikeNumberFormat(format))
            return formatNumber(value.toDouble(), format);
        return value.toString();
    case FieldType::Float:
    case FieldType::Numeric: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // A Float or Numeric value that does not convert to double is shown as its own text.
        return ok ? formatNumber(d, format) : value.toString();
    }
    case FieldType::Date: {
        // Date and DateTime each accept the other variant type.
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return d.toString(format.isEmpty() ? shortDateFormat() : format);
    }
    case FieldType::DateTime: {
        const QDateTime dt = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        return dt.toString(format.isEmpty() ? shortDateFormat() + QStringLiteral(" HH:mm:ss") : format);
    }
    case FieldType::Time:
        return value.toTime().toString(format.isEmpty() ? QStringLiteral("HH:mm:ss") : format);
    case FieldType::Boolean:
    case FieldType::String:
    case FieldType::Bytes:
        break;
    }
    // Booleans come out as True/False; strings and bytes as their text.
    return variantToText(value);
}

QVariant parseDisplayText(const QString &text, FieldType type, const QString &format)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return type == FieldType::String ? QVariant(text) : QVariant();
    if (type == FieldType::Date || type == FieldType::DateTime) {
        for (const QString &f : {format, shortDateFormat(), shortDateFormat() + QStringLiteral(" HH:mm:ss"),
                                 shortDateFormat() + QStringLiteral(" HH:mm")}) {
            // The column's own format is tried first and skipped when empty; then come the fixed
            // date, seconds and minutes patterns.
            if (f.isEmpty())
                continue;
            if (type == FieldType::Date) {
                const QDate d = QDate::fromString(t, f);
                if (d.isValid())
                    return d;
            } else {
                const QDateTime dt = QDateTime::fromString(t, f);
                if (dt.isValid())
                    return dt;
                // For a DateTime, a date-only match means the start of that day.
                const QDate d = QDate::fromString(t, f);
                if (d.isValid())
                    return d.startOfDay();
            }
        }
        return text;
    }
    if (isNumberType(type)) {
        bool ok = false;
        const double plain = t.toDouble(&ok);
        // Plain C-locale digits: whole-number types keep the trimmed text, so the field converts
        // it itself and refuses "1.5" instead of rounding here.
        if (ok)
            return type == FieldType::Integer || type == FieldType::LargeInt ? QVariant(t) : QVariant(plain);
        const double local = QLocale().toDouble(t, &ok);
        if (ok)
            return type == FieldType::Integer || type == FieldType::LargeInt ? QVariant(qlonglong(std::llround(local)))
                                                                            : QVariant(local);
        return text;
    }
    return text;
}

} // namespace data
