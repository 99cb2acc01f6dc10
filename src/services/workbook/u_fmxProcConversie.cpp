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

// A cell as the user's regional settings write it; the locale and formats are taken once, as a
// sheet has millions of cells.
class CellTexts
{
public:
    CellTexts() : m_numbers(m_loc), m_dateFormat(data::shortDateFormat())
    {
        m_numbers.setNumberOptions(QLocale::OmitGroupSeparator);
        // the regional time of day with seconds, without the time zone a long format may add
        m_timeFormat = m_loc.timeFormat(QLocale::LongFormat);
        m_timeFormat.remove(QLatin1Char('t'));
        m_timeFormat = m_timeFormat.trimmed();
    }

    QString operator()(const workbook::Cell &cell) const
    {
        switch (cell.typeId()) {
        case QMetaType::UnknownType:
            return {};
        case QMetaType::Double:
            return m_numbers.toString(cell.toDouble(), 'g', 15);
        case QMetaType::Bool:
            return cell.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::QDate:
            return m_loc.toString(cell.toDate(), m_dateFormat);
        case QMetaType::QDateTime: {
            const QDateTime dt = cell.toDateTime();
            return m_loc.toString(dt.date(), m_dateFormat) + u' ' + m_loc.toString(dt.time(), m_timeFormat);
        }
        case QMetaType::QTime:
            return m_loc.toString(cell.toTime(), m_timeFormat);
        default:
            return cell.toString();
        }
    }

    const QLocale &locale() const { return m_loc; }
    const QString &dateFormat() const { return m_dateFormat; }
    const QString &timeFormat() const { return m_timeFormat; }

private:
    QLocale m_loc;
    QLocale m_numbers;
    QString m_dateFormat, m_timeFormat;
};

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

// A worksheet read for conversion: its header's names, then its rows' texts as the regional
// settings write them.
class SheetTexts
{
public:
    // With `refused` (emptied first), a cell with a NUL is refused for its row, named there (see
    // forEachRow); in the header it refuses the sheet. With `onlyNamed`, the cells below the header
    // are kept only in the columns whose header reads as one of these names (the others' are
    // never made).
    SheetTexts(const QString &path, int index, QMap<int, QString> *refused, const QStringList &onlyNamed = {})
        : m_refused(refused)
    {
        if (m_refused)
            m_refused->clear();
        workbook::HeaderColumns columns;
        if (!onlyNamed.isEmpty())
            columns = [&](const std::vector<workbook::PlacedCell> &header) {
                QSet<int> kept;
                for (const workbook::PlacedCell &c : header)
                    if (onlyNamed.contains(m_text(c.value)))
                        kept.insert(c.column);
                return kept;
            };
        try {
            m_sheet = workbook::readSheet(path, index, columns);
        } catch (const workbook::WorkbookError &e) {
            throw ui::UserError(e.message());
        }
        // the reader keeps only the cells holding a value, in row order; the gaps are ""
        auto cell = m_sheet.cells.cbegin();
        const auto end = m_sheet.cells.cend();
        m_names = QStringList(m_sheet.columnCount);
        for (; cell != end && cell->row == 0; ++cell) {
            m_names[cell->column] = m_text(cell->value);
            if (m_refused && m_names[cell->column].contains(QChar(0)))
                throw ui::UserError(QStringLiteral("Celula %1 din capul de tabel contine caracterul NUL (U+0000), pe "
                                                   "care baza de date nu il poate pastra; nu s-a citit nimic.")
                                        .arg(cellName(0, cell->column)));
        }
        m_firstValue = cell - m_sheet.cells.cbegin();
    }

    const QStringList &names() const { return m_names; }
    int rowCount() const { return std::max(0, m_sheet.rowCount - 1); }
    // The workbook's number of the header row (0 for an empty sheet).
    int firstRow() const { return m_sheet.firstRow; }
    // How many characters a conversion may give for this sheet (see kJsonCharsPerXmlByte).
    qint64 limit() const
    {
        return std::max(TfmxProcConversie::kJsonCharsPerXmlByte * m_sheet.xmlBytes, TfmxProcConversie::kMinJsonChars);
    }
    // The refusals' words for limit(): "cel mult N caractere (de 16 ori cei X octeti XML cititi, ...)".
    QString limitText() const
    {
        return QStringLiteral("cel mult %1 caractere (de %2 ori cei %3 octeti XML cititi, dar cel putin %4)")
            .arg(limit())
            .arg(TfmxProcConversie::kJsonCharsPerXmlByte)
            .arg(m_sheet.xmlBytes)
            .arg(TfmxProcConversie::kMinJsonChars);
    }

    // The size of the JSON before any of it is written, refused past limit(): every row repeats
    // every name, so a few bytes of file can stand for gigabytes of it. Only amplification is
    // refused: the JSON may be as large as the XML read, and several times larger, however
    // large that is.
    qint64 checkedJsonSize()
    {
        const qint64 rows = rowCount();
        qint64 rowSize = 2 + std::max(0, m_sheet.columnCount - 1); // braces and commas
        for (const QString &name : std::as_const(m_names))
            rowSize += m_costs.of(name).json + 1 + 2; // the name, a colon and an empty value
        qint64 size = 2 + rows * rowSize + std::max<qint64>(0, rows - 1);
        for (auto c = m_sheet.cells.cbegin() + m_firstValue; c != m_sheet.cells.cend(); ++c) {
            const TextCosts::Cost cost = m_costs.of(m_text(c->value));
            if (!(cost.nul && m_refused))
                size += cost.json - 2;
        }
        if (size > limit())
            throw ui::UserError(QStringLiteral("Foaia ar da la conversie un text JSON de %1 caractere (fiecare rand "
                                               "repeta numele coloanelor); pentru acest registru se pot da %2.")
                                    .arg(size)
                                    .arg(limitText()));
        return size;
    }

    // What a text costs written in JSON (quotes included), and whether it holds a NUL.
    TextCosts::Cost cost(const QString &text) { return m_costs.of(text); }

    // Calls row(r, texts) for each row after the header, r counted from 1, texts holding each
    // column's text ("" when empty). Only the columns marked in `wanted` are read (all of them
    // when it is empty); the others stay "". A cell with a NUL, when refused, is given as "" and
    // its row is named in the refused rows with a message naming the cell.
    template<typename Fn> void forEachRow(Fn &&row, const std::vector<bool> &wanted = {})
    {
        auto cell = m_sheet.cells.cbegin() + m_firstValue;
        const auto end = m_sheet.cells.cend();
        QStringList texts(m_sheet.columnCount);
        for (int r = 1; r < m_sheet.rowCount; ++r) {
            for (QString &t : texts)
                t.clear();
            for (; cell != end && cell->row == r; ++cell) {
                const int c = cell->column;
                if (!wanted.empty() && !wanted[c])
                    continue;
                texts[c] = m_text(cell->value);
                if (m_refused && m_costs.of(texts[c]).nul) {
                    refuse(r, c);
                    texts[c].clear();
                }
            }
            row(r, std::as_const(texts));
        }
    }

private:
    QString cellName(int row, int column) const
    {
        return workbook::columnLetters(m_sheet.firstColumn + column) + QString::number(m_sheet.firstRow + row);
    }

    void refuse(int r, int c) const
    {
        const QString &name = m_names[c];
        const QString column = workbook::columnLetters(m_sheet.firstColumn + c)
                               + (name.isEmpty() || name.size() > 64 ? QString() : QStringLiteral(" \"") + name + u'"');
        QString &why = (*m_refused)[r];
        if (!why.isEmpty())
            why += u' ';
        why += QStringLiteral("Celula %1 (randul %2, coloana %3) contine caracterul NUL (U+0000), pe care baza de "
                              "date nu il poate pastra.")
                   .arg(cellName(r, c), QString::number(m_sheet.firstRow + r), column);
    }

    const CellTexts m_text;
    workbook::Sheet m_sheet;
    QStringList m_names;
    qsizetype m_firstValue = 0;
    QMap<int, QString> *m_refused; // the rows refused, when a NUL refuses its row
    TextCosts m_costs;
};

} // namespace

TfmxProcConversie::TfmxProcConversie(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("fmxProcConversie"));
}

QString TfmxProcConversie::OExcelInArieJson(const QString &pFisierExcel, int pSheetindex, QMap<int, QString> *pRefuzate)
{
    SheetTexts sheet(pFisierExcel, pSheetindex, pRefuzate);
    const QStringList &names = sheet.names();
    JsonRows json;
    json.reserve(sheet.checkedJsonSize());
    sheet.forEachRow(
        [&](int, const QStringList &texts) {
            json.beginRow();
            for (qsizetype c = 0; c < texts.size(); ++c)
                json.member(names[c], texts[c]);
            json.endRow();
        });
    return json.text();
}

TfmxProcConversie::SheetColumns TfmxProcConversie::readColumns(const QString &pFisierExcel, int pSheetindex,
                                                               const QStringList &columns, QMap<int, QString> *pRefuzate)
{
    SheetTexts sheet(pFisierExcel, pSheetindex, pRefuzate, columns);
    const QStringList &names = sheet.names();
    std::vector<int> at;
    QStringList missing;
    for (const QString &wanted : columns) {
        at.push_back(int(names.lastIndexOf(wanted)));
        if (at.back() < 0)
            missing << u'"' + wanted + u'"';
    }
    if (!missing.isEmpty()) {
        // the outcome and what is missing first; what the header has, which can be many
        // columns, behind "Detalii"
        QStringList found;
        qsizetype more = 0;
        for (const QString &name : names) {
            if (name.isEmpty())
                continue;
            if (found.size() == 200)
                ++more;
            else
                found << u'"' + (name.size() > 64 ? name.left(64) + QStringLiteral("...") : name) + u'"';
        }
        if (more)
            found << QStringLiteral("si inca %1").arg(more);
        throw ui::UserError(QStringLiteral("Nu s-a importat nimic: capul de tabel al foii %1 nu are %2 %3 (numele se "
                                           "scriu exact asa, cu litere mari si mici).")
                                .arg(pSheetindex)
                                .arg(missing.size() == 1 ? QStringLiteral("coloana") : QStringLiteral("coloanele"),
                                     missing.join(QStringLiteral(", "))),
                            found.isEmpty() ? QStringLiteral("Capul de tabel nu are nici o coloana.")
                                            : QStringLiteral("Capul de tabel are coloanele: %1.")
                                                  .arg(found.join(QStringLiteral(", "))));
    }
    std::vector<bool> wanted(names.size(), false);
    for (int c : at)
        wanted[c] = true;

    // What the columns cost as the import sends them (each text quoted, with a comma), bounded
    // as the JSON is: the rows' share first, before any row is read (a used range of empty rows
    // from a few bytes of file), then the texts as they are read; the texts of the other columns
    // are never made.
    const qint64 rows = sheet.rowCount();
    qint64 size = rows * 3 * qint64(at.size());
    const auto refuse = [&] {
        throw ui::UserError(QStringLiteral("Coloanele %1 ale foii ar da la import %2 caractere (fiecare rand le "
                                           "repeta); pentru acest registru se pot da %3.")
                                .arg(columns.join(QStringLiteral(", ")))
                                .arg(size)
                                .arg(sheet.limitText()));
    };
    if (size > sheet.limit())
        refuse();
    SheetColumns out;
    out.firstRow = sheet.firstRow() + 1;
    out.values.resize(columns.size());
    for (QStringList &v : out.values)
        v.reserve(rows);
    sheet.forEachRow(
        [&](int, const QStringList &texts) {
            for (size_t i = 0; i < at.size(); ++i) {
                const QString &t = texts[at[i]];
                size += sheet.cost(t).json - 2;
                out.values[i] << t;
            }
            if (size > sheet.limit())
                refuse();
        },
        wanted);
    return out;
}

TfmxProcConversie::RegionalTexts::RegionalTexts()
{
    const CellTexts written;
    m_locale = written.locale();
    m_locale.setNumberOptions(QLocale::RejectGroupSeparator);
    m_dateFormat = written.dateFormat();
    m_timeFormat = written.timeFormat();
}

QDate TfmxProcConversie::RegionalTexts::date(const QString &text) const
{
    if (text.size() > 64)
        return {}; // no date written in any format is this long
    const QDate d = m_locale.toDate(text, m_dateFormat);
    if (d.isValid())
        return d;
    // a date-time: the date, then a space and the time (the date's own format may hold spaces)
    for (qsizetype space = text.indexOf(u' '); space > 0; space = text.indexOf(u' ', space + 1))
        if (m_locale.toTime(text.mid(space + 1), m_timeFormat).isValid()) {
            const QDate day = m_locale.toDate(text.left(space), m_dateFormat);
            if (day.isValid())
                return day;
        }
    return {};
}

std::optional<double> TfmxProcConversie::RegionalTexts::number(const QString &text) const
{
    bool ok = false;
    const double v = m_locale.toDouble(text, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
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
