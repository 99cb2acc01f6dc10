#include "forms/u_wExportDataSet.h"

#include "platform/data/DataError.h"
#include "platform/data/Dataset.h"
#include "platform/data/SqlText.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Remembered.h"
#include "platform/ui/Modal.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

TwExportDataSet *wExportDataSet = nullptr;

namespace {

using data::FieldType;
using Buf = std::string; // keeps its capacity when cleared

// Output in chunks: one write per megabyte keeps large exports fast.
class Out
{
public:
    explicit Out(const QString &path) : m_file(path) {}

    void open()
    {
        if (!m_file.open(QIODevice::WriteOnly))
            throw data::DataError(m_file.fileName() + QStringLiteral(": ") + m_file.errorString());
        m_buf.reserve(kChunk + 64 * 1024);
    }
    Buf &buf() { return m_buf; }
    void maybeFlush()
    {
        if (m_buf.size() >= kChunk)
            flush();
    }
    void commit()
    {
        flush();
        if (!m_file.commit())
            throw data::DataError(m_file.fileName() + QStringLiteral(": ") + m_file.errorString());
    }

private:
    void flush()
    {
        if (m_buf.empty())
            return;
        if (m_file.write(m_buf.data(), qint64(m_buf.size())) != qint64(m_buf.size())) {
            const QString err = m_file.fileName() + QStringLiteral(": ") + m_file.errorString();
            m_file.cancelWriting();
            throw data::DataError(err);
        }
        m_buf.clear();
    }

    static constexpr size_t kChunk = 1 << 20;
    QSaveFile m_file;
    Buf m_buf;
};

void appendInt(Buf &b, long long v)
{
    char tmp[32];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    b.append(tmp, size_t(r.ptr - tmp));
}

// Shortest text that reads back as the same double; false for NaN and infinities.
bool appendDouble(Buf &b, double v)
{
    if (!std::isfinite(v))
        return false;
    char tmp[64];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
    b.append(tmp, size_t(r.ptr - tmp));
    return true;
}

// A double; NaN and the infinities by name in CSV, null in JSON (which has no such numbers).
void appendFloat(Buf &b, double d, bool json)
{
    if (!appendDouble(b, d))
        b.append(json ? "null" : std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity");
}

void append2(Buf &b, int v)
{
    b.push_back(char('0' + v / 10 % 10));
    b.push_back(char('0' + v % 10));
}

void appendDate(Buf &b, const QDate &d)
{
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day); // one calendar conversion, not three
    if (y < 0 || y > 9999) {
        b.append(d.toString(Qt::ISODate).toStdString());
        return;
    }
    append2(b, y / 100);
    append2(b, y % 100);
    b.push_back('-');
    append2(b, m);
    b.push_back('-');
    append2(b, day);
}

void appendTime(Buf &b, const QTime &t)
{
    append2(b, t.hour());
    b.push_back(':');
    append2(b, t.minute());
    b.push_back(':');
    append2(b, t.second());
    if (const int ms = t.msec()) {
        b.push_back('.');
        b.push_back(char('0' + ms / 100));
        append2(b, ms % 100);
    }
}

void appendDateTime(Buf &b, const QDateTime &dt, char separator)
{
    appendDate(b, dt.date());
    b.push_back(separator);
    appendTime(b, dt.time());
}

enum class Target { Csv, Json };

// An ASCII character of a text that the target writes otherwise than as itself: CSV doubles
// a double quote, JSON escapes quotes, backslashes and control characters.
Q_ALWAYS_INLINE bool needsEscape(char16_t c, bool json) { return c == '"' || (json && (c == '\\' || c < 0x20)); }

void appendEscaped(Buf &b, char16_t c, bool json)
{
    static const char hex[] = "0123456789abcdef";
    if (c == '"') {
        b.append(json ? "\\\"" : "\"\"");
        return;
    }
    switch (c) {
    case '\\': b.append("\\\\"); break;
    case '\n': b.append("\\n"); break;
    case '\r': b.append("\\r"); break;
    case '\t': b.append("\\t"); break;
    case '\b': b.append("\\b"); break;
    case '\f': b.append("\\f"); break;
    default:
        b.append("\\u00");
        b.push_back(hex[c >> 4]);
        b.push_back(hex[c & 15]);
    }
}

// UTF-16 to UTF-8, escaping for the target on the way. An unpaired surrogate becomes U+FFFD.
void appendText(Buf &b, const QString &s, Target target)
{
    const bool json = target == Target::Json;
    b.push_back('"');
    const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
    const char16_t *end = p + s.size();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            if (needsEscape(char16_t(c), json))
                appendEscaped(b, char16_t(c), json);
            else
                b.push_back(char(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x800) {
            b.push_back(char(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            b.push_back(char(0xE0 | (c >> 12)));
            b.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        } else {
            b.push_back(char(0xF0 | (c >> 18)));
            b.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            b.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        }
        b.push_back(char(0x80 | (c & 0x3F)));
    }
    b.push_back('"');
}

// One value of a row; nothing at all for a CSV null.
void appendValue(Buf &b, FieldType type, const QVariant &v, Target target)
{
    const bool json = target == Target::Json;
    if (v.isNull()) {
        if (json)
            b.append("null");
        return;
    }
    const int id = v.typeId();
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::ULongLong) {
            appendInt(b, v.toLongLong());
            return;
        }
        break;
    case FieldType::Float:
    case FieldType::Numeric:
        if (id == QMetaType::Double || id == QMetaType::Float || id == QMetaType::Int || id == QMetaType::LongLong) {
            appendFloat(b, v.toDouble(), json);
            return;
        }
        break;
    case FieldType::Boolean:
        b.append(v.toBool() ? "true" : "false");
        return;
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time:
        if (id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime) {
            if (json)
                b.push_back('"');
            if (id == QMetaType::QDate)
                appendDate(b, v.toDate());
            else if (id == QMetaType::QDateTime)
                appendDateTime(b, v.toDateTime(), json ? 'T' : ' ');
            else
                appendTime(b, v.toTime());
            if (json)
                b.push_back('"');
            return;
        }
        break;
    case FieldType::Bytes:
        b.push_back('"');
        b.append(v.toByteArray().toBase64().toStdString());
        b.push_back('"');
        return;
    case FieldType::String:
        break;
    }
    // Text, and any value that did not come in its column's type.
    appendText(b, v.toString(), target);
}

// A numeric as the server wrote it, when that text still holds the value shown (none given: the
// dataset shows the text's own value): a double keeps only 15 to 17 digits of a large amount.
// Trailing zeros of the fraction are dropped.
bool appendServerNumber(Buf &b, QByteArrayView text, std::optional<double> shown)
{
    if (text.isEmpty())
        return false;
    const char *p = text.data();
    const char *end = p + text.size();
    // plain decimals only: money, NaN and Infinity are left to the typed value
    double parsed = 0;
    const auto [stop, ec] = std::from_chars(p, end, parsed, std::chars_format::fixed);
    if (ec != std::errc() || stop != end || !std::isfinite(parsed))
        return false;
    if (shown && parsed != *shown)
        return false; // changed here since it was read
    const char *last = end;
    if (std::memchr(p, '.', size_t(end - p))) {
        while (last[-1] == '0')
            --last;
        if (last[-1] == '.')
            --last;
    }
    b.append(p, size_t(last - p));
    return true;
}

// "yyyy-MM-dd" of a calendar date, else an invalid date.
QDate isoDate(const char *p)
{
    if (p[4] != '-' || p[7] != '-')
        return {};
    const int y = data::fixedDigits(p, 4), m = data::fixedDigits(p + 5, 2), d = data::fixedDigits(p + 8, 2);
    return QDate::isValid(y, m, d) ? QDate(y, m, d) : QDate();
}

// Writes values straight from the text the server sent, where that text, copied or lightly
// reworked, is exactly what decoding it and formatting the value would write: the decoding
// is most of an export's work. Anything else it leaves to the typed value (false).
class SourceCells
{
public:
    bool append(Buf &b, FieldType type, QByteArrayView text, Target target)
    {
        const char *p = text.data();
        const char *end = p + text.size();
        const bool json = target == Target::Json;
        switch (type) {
        case FieldType::String:
            return appendString(b, text, json);
        case FieldType::Integer:
        case FieldType::LargeInt: {
            long long n = 0;
            const auto [stop, ec] = std::from_chars(p, end, n);
            if (ec != std::errc() || stop != end)
                return false;
            appendInt(b, n);
            return true;
        }
        case FieldType::Float: {
            double d = 0;
            const auto [stop, ec] = std::from_chars(p, end, d);
            if (ec != std::errc() || stop != end)
                return false;
            appendFloat(b, d, json);
            return true;
        }
        case FieldType::Numeric:
            return appendServerNumber(b, text, std::nullopt);
        case FieldType::Boolean:
            if (text.isEmpty())
                return false;
            b.append(p[0] == 't' ? "true" : "false");
            return true;
        case FieldType::Date:
            if (text.size() != 10 || !isoDate(p).isValid())
                return false;
            appendQuotedIf(b, text, json);
            return true;
        case FieldType::DateTime:
            return appendLocalStamp(b, text, json);
        case FieldType::Time:
        case FieldType::Bytes:
            return false;
        }
        return false;
    }

private:
    static void appendQuotedIf(Buf &b, QByteArrayView text, bool json)
    {
        if (json)
            b.push_back('"');
        b.append(text.data(), size_t(text.size()));
        if (json)
            b.push_back('"');
    }

    // Well-formed UTF-8 is what decoding and encoding again would give (a byte-order mark at the
    // start included: the value keeps it).
    static bool appendString(Buf &b, QByteArrayView text, bool json)
    {
        if (!text.isValidUtf8())
            return false; // decoding would replace the bad bytes
        const char *p = text.data();
        const char *end = p + text.size();
        const char *run = p; // copied as it is, up to p
        b.push_back('"');
        for (; p < end; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x80 && needsEscape(c, json)) {
                b.append(run, size_t(p - run));
                appendEscaped(b, c, json);
                run = p + 1;
            }
        }
        b.append(run, size_t(end - run));
        b.push_back('"');
        return true;
    }

    // "yyyy-MM-dd HH:mm:ss[.ffffff]", a local time: the date, the time and its milliseconds
    // (the fraction cut there), on a day the clock does not jump forward on (a skipped time is
    // no time of the calendar, and such a day goes the typed way).
    bool appendLocalStamp(Buf &b, QByteArrayView text, bool json)
    {
        const char *p = text.data();
        const int len = int(text.size());
        if (len < 19 || p[10] != ' ' || p[13] != ':' || p[16] != ':')
            return false;
        const QDate date = isoDate(p);
        const int h = data::fixedDigits(p + 11, 2), m = data::fixedDigits(p + 14, 2), s = data::fixedDigits(p + 17, 2);
        int ms = 0, i = 19;
        if (i < len && p[i] == '.') {
            int scale = 100;
            for (++i; i < len && p[i] >= '0' && p[i] <= '9'; ++i) {
                ms += (p[i] - '0') * scale;
                scale /= 10;
            }
        }
        if (i != len || !date.isValid() || !QTime::isValid(h, m, s, ms) || !steadyDay(date))
            return false;
        if (json)
            b.push_back('"');
        b.append(p, 10);
        b.push_back(json ? 'T' : ' ');
        b.append(p + 11, 8);
        if (ms) {
            b.push_back('.');
            b.push_back(char('0' + ms / 100));
            append2(b, ms % 100);
        }
        if (json)
            b.push_back('"');
        return true;
    }

    // Every local time of the day exists once or twice, none is skipped.
    bool steadyDay(const QDate &d)
    {
        const qint64 day = d.toJulianDay();
        if (day == m_lastDay)
            return m_lastSteady;
        auto it = m_days.find(day);
        if (it == m_days.end()) {
            const QDateTime start = d.startOfDay();
            const bool steady = start.time() == QTime(0, 0) && start.msecsTo(d.endOfDay()) >= 86399999;
            it = m_days.emplace(day, steady).first;
        }
        m_lastDay = day;
        m_lastSteady = it->second;
        return m_lastSteady;
    }

    std::unordered_map<qint64, bool> m_days;
    qint64 m_lastDay = std::numeric_limits<qint64>::min();
    bool m_lastSteady = false;
};

void appendCell(Buf &b, const data::Dataset &ds, SourceCells &source, FieldType type, int row, int column,
                Target target)
{
    QByteArrayView text;
    if (ds.sourceText(row, column, text)) {
        if (text.isNull()) {
            if (target == Target::Json)
                b.append("null");
            return;
        }
        if (source.append(b, type, text, target))
            return;
    }
    const QVariant v = ds.valueAt(row, column);
    if (type == FieldType::Numeric && !v.isNull()) {
        const auto stored = ds.storedText(row, column);
        if (stored && appendServerNumber(b, *stored, v.toDouble()))
            return;
    }
    // A date or time the calendar cannot hold (the server's infinity, 24:00): its text, never
    // a made-up one.
    const bool badDate = (v.typeId() == QMetaType::QDate && !v.toDate().isValid())
        || (v.typeId() == QMetaType::QDateTime && !v.toDateTime().isValid())
        || (v.typeId() == QMetaType::QTime && !v.toTime().isValid());
    if (badDate && !v.isNull()) {
        if (const auto text = ds.storedText(row, column)) {
            appendText(b, QString::fromUtf8(*text), target);
            return;
        }
        if (target == Target::Json)
            b.append("null");
        return;
    }
    appendValue(b, type, v, target);
}

void requireActive(data::Dataset &ds)
{
    if (!ds.active())
        throw ui::UserError(QStringLiteral("DataSet inactiv"));
}

std::vector<FieldType> fieldTypes(const data::Dataset &ds)
{
    std::vector<FieldType> types;
    for (int c = 0; c < ds.fieldCount(); ++c)
        types.push_back(ds.field(c).type());
    return types;
}

} // namespace

void exportDatasetCsv(data::Dataset &ds, const QString &path)
{
    requireActive(ds);
    const auto types = fieldTypes(ds);
    const int cols = int(types.size());
    SourceCells source;
    Out out(path);
    out.open();
    Buf &b = out.buf();
    b.append("\xEF\xBB\xBF");
    for (int c = 0; c < cols; ++c) {
        if (c)
            b.push_back(',');
        appendText(b, ds.field(c).name(), Target::Csv);
    }
    b.append("\r\n");
    const int rows = ds.recordCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c)
                b.push_back(',');
            appendCell(b, ds, source, types[size_t(c)], r, c, Target::Csv);
        }
        b.append("\r\n");
        out.maybeFlush();
    }
    out.commit();
}

void exportDatasetJson(data::Dataset &ds, const QString &path)
{
    requireActive(ds);
    const auto types = fieldTypes(ds);
    const int cols = int(types.size());
    std::vector<Buf> keys;
    for (int c = 0; c < cols; ++c) {
        Buf k;
        appendText(k, ds.field(c).name(), Target::Json);
        k.push_back(':');
        keys.push_back(k);
    }
    SourceCells source;
    Out out(path);
    out.open();
    Buf &b = out.buf();
    b.push_back('[');
    const int rows = ds.recordCount();
    for (int r = 0; r < rows; ++r) {
        b.append(r ? ",\n{" : "\n{");
        for (int c = 0; c < cols; ++c) {
            if (c)
                b.push_back(',');
            b.append(keys[size_t(c)]);
            appendCell(b, ds, source, types[size_t(c)], r, c, Target::Json);
        }
        b.push_back('}');
        out.maybeFlush();
    }
    b.append(rows ? "\n]\n" : "]\n");
    out.commit();
}

// ---------------------------------------------------------------- the dialog

TwExportDataSet::TwExportDataSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wExportDataSet"));
    setWindowTitle(QStringLiteral("Export DataSet"));
    setModal(false);

    GroupBoxTipFisier = new QGroupBox(QStringLiteral("Tip fisier"), this);
    GroupBoxTipFisier->setObjectName(QStringLiteral("GroupBoxTipFisier"));
    RadioButtonCsv = new QRadioButton(QStringLiteral("csv"), GroupBoxTipFisier);
    RadioButtonCsv->setObjectName(QStringLiteral("RadioButtonCsv"));
    RadioButtonJson = new QRadioButton(QStringLiteral("json"), GroupBoxTipFisier);
    RadioButtonJson->setObjectName(QStringLiteral("RadioButtonJson"));
    RadioButtonCsv->setChecked(true);
    auto *types = new QHBoxLayout(GroupBoxTipFisier);
    types->addWidget(RadioButtonCsv);
    types->addWidget(RadioButtonJson);

    ButtonLocatieFisier = new QPushButton(QStringLiteral("Alegeti locatie fisier"), this);
    ButtonLocatieFisier->setObjectName(QStringLiteral("ButtonLocatieFisier"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBoxTipFisier);
    layout->addWidget(ButtonLocatieFisier);

    ui::connectGuarded(ButtonLocatieFisier, &QPushButton::clicked, this, [this] { ButtonLocatieFisierClick(); });
}

TwExportDataSet::SaveFileAsker &TwExportDataSet::asker()
{
    static SaveFileAsker current;
    return current;
}

void TwExportDataSet::setSaveFileAsker(SaveFileAsker a) { asker() = std::move(a); }

namespace {

// the folder the last export was saved in, remembered between runs
const QString kFolderKey = QStringLiteral("export/folder");

void requireSearched(const data::Dataset *ds)
{
    if (!ds || !ds->active())
        throw ui::UserError(QStringLiteral("Apasati butonul \"Cauta\"."));
}

} // namespace

void TwExportDataSet::ButtonLocatieFisierClick()
{
    const QString ext = RadioButtonJson->isChecked() ? QStringLiteral("json") : QStringLiteral("csv");
    if (pFileName.isEmpty())
        pFileName = QStringLiteral("exportDate");
    const QString filter = QStringLiteral("*.") + ext;
    const QString proposed = QDir(ui::startFolder(kFolderKey)).filePath(pFileName + QLatin1Char('.') + ext);

    // a closed list has nothing to write: say so before the user picks a file
    requireSearched(PgQuery1);
    const QString path = asker() ? asker()(this, filter, proposed)
                                 : QFileDialog::getSaveFileName(this, QString(), proposed, filter);
    if (path.isEmpty())
        return;
    ui::rememberFolderOf(kFolderKey, path);
    requireSearched(PgQuery1);
    if (ext == QLatin1String("json"))
        exportDatasetJson(*PgQuery1, path);
    else
        exportDatasetCsv(*PgQuery1, path);
    ui::showMessage(QStringLiteral("Datele au fost exportate."));
}

void showExportDialog(data::Dataset *ds, const QString &fileName)
{
    requireSearched(ds);
    if (!wExportDataSet)
        wExportDataSet = new TwExportDataSet;
    wExportDataSet->PgQuery1 = ds;
    wExportDataSet->pFileName = fileName;
    ui::showNonModal(wExportDataSet);
}
