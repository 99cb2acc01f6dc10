#include "services/couriers/CourierInvoiceImport.h"

#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "platform/ui/Messages.h"

#include <libpq-fe.h>

#include <QHash>
#include <QRandomGenerator>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

enum Column { Data, Awb, Expeditor, Destinatar, Valoare };

// Texts as a PostgreSQL array literal (text[]); with `nulls`, a null string is a NULL element
// (otherwise ""). The arrays carry the rows in one parameter each, whatever their number.
QString textArray(const QStringList &texts, bool nulls = false)
{
    QString out;
    out.reserve(texts.size() * 16 + 2);
    out += u'{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += u',';
        const QString &t = texts[i];
        if (nulls && t.isNull()) {
            out += QLatin1String("NULL");
            continue;
        }
        out += u'"';
        for (QChar c : t) {
            if (c == u'"' || c == u'\\')
                out += u'\\';
            out += c;
        }
        out += u'"';
    }
    out += u'}';
    return out;
}

// A statement that lost to another session (another import of the same AWBs, a user editing one)
// changed nothing, and is no fault of its rows: it runs again, up to kTries times, after a short
// pause that grows and varies, so that two sessions that met do not meet again in step.
data::PgResult execRetried(data::Connection &session, const QByteArray &sql, const data::PgParams &params)
{
    constexpr int kTries = 5;
    for (int attempt = 1;; ++attempt) {
        try {
            return session.exec(sql, params);
        } catch (const data::DataError &e) {
            if (attempt == kTries || !e.lostToAnotherSession() || session.inTransaction())
                throw;
        }
        const int pauseMs = 50 << (attempt - 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs + QRandomGenerator::global()->bounded(pauseMs)));
    }
}

} // namespace

const QStringList &CourierInvoiceImport::columns()
{
    static const QStringList names{QStringLiteral("Data"), QStringLiteral("AWB"), QStringLiteral("Expeditor"),
                                   QStringLiteral("Destinatar"), QStringLiteral("Valoare")};
    return names;
}

void CourierInvoiceImport::read(const QString &path)
{
    m_errors.clear();
    m_sent.clear();
    m_recorded = 0;
    m_stop = false; // here, not in record(): a stop asked while record() prepares its rows counts
    m_rows = fmxProcConversie->readColumns(path, 1, columns(), &m_errors);
}

int CourierInvoiceImport::rowCount() const
{
    return m_rows.values.empty() ? 0 : int(m_rows.values[Awb].size());
}

void CourierInvoiceImport::record(data::Connection &con, const std::function<void(qint64, qint64)> &progress)
{
    // What the server reads unambiguously: the regional texts read back as the conversion
    // wrote them, then ISO 8601 dates and numbers with a decimal point. A non-finite number
    // stays as written, for the server to refuse by its own words. An invoice repeats its few
    // dates and many of its amounts: each text is read once.
    const TfmxProcConversie::RegionalTexts regional;
    QHash<QString, QString> dates, numbers;
    const auto isoDate = [&](const QString &text) {
        auto it = dates.constFind(text);
        if (it == dates.cend()) {
            const QDate day = regional.date(text);
            it = dates.insert(text, day.isValid() ? day.toString(Qt::ISODate) : text);
        }
        return *it;
    };
    const auto plainNumber = [&](const QString &text) {
        auto it = numbers.constFind(text);
        if (it == numbers.cend()) {
            const std::optional<double> v = regional.number(text);
            it = numbers.insert(text, v && std::isfinite(*v) ? QString::number(*v, 'g', QLocale::FloatingPointShortest) : text);
        }
        return *it;
    };
    QStringList awb, date, value;
    std::vector<int> line; // each row sent: its position in the sheet (from 1)
    const int rows = rowCount();
    for (int i = 0; i < rows; ++i) {
        if (m_errors.contains(i + 1))
            continue; // refused while read
        awb << m_rows.values[Awb][i];
        date << isoDate(m_rows.values[Data][i]);
        value << plainNumber(m_rows.values[Valoare][i]);
        line.push_back(i + 1);
    }

    // Two sessions record at once, each the rows of its own AWBs in file order: no two rows of
    // one AWB go to different sessions, so neither waits on the other's row locks and of two
    // rows of an AWB the later stands (an AWB is matched trimmed, so it is split trimmed).
    std::vector<int> part[kSessions];
    for (int i = 0; i < int(line.size()); ++i)
        part[qHash(QStringView(awb[i]).trimmed()) % kSessions].push_back(i);
    const qint64 total = qint64(line.size());
    const QByteArray courier = m_courier.toUtf8();
    std::mutex guard; // over m_errors, m_sent, lostAt, lostWhy and stoppedAt
    std::atomic<qint64> done = 0;
    int lostAt = -1; // the first row of the first statement lost
    QString lostWhy;
    int stoppedAt = -1; // the first row of the first statement not sent when asked to stop
    m_sent.assign(size_t(rows) + 1, 0);
    const auto send = [&](data::Connection &session, const std::vector<int> &rowsOf) {
        for (size_t from = 0; from < rowsOf.size(); from += kRowsPerStatement) {
            if (m_stop) {
                const std::lock_guard lock(guard);
                if (stoppedAt < 0 || line[rowsOf[from]] < stoppedAt)
                    stoppedAt = line[rowsOf[from]];
                return;
            }
            const size_t to = std::min(rowsOf.size(), from + kRowsPerStatement);
            QStringList a, d, v;
            for (size_t k = from; k < to; ++k) {
                a << awb[rowsOf[k]];
                d << date[rowsOf[k]];
                v << value[rowsOf[k]];
            }
            data::PgResult res;
            try {
                res = execRetried(session,
                                  "select nr_linie, err from o_upsert_awb_facturi_curier($1, $2::text[], $3::text[], "
                                  "$4::text[])",
                                  {courier, textArray(a).toUtf8(), textArray(d).toUtf8(), textArray(v).toUtf8()});
            } catch (const std::exception &e) {
                const std::lock_guard lock(guard);
                if (lostAt < 0 || line[rowsOf[from]] < lostAt) {
                    lostAt = line[rowsOf[from]];
                    lostWhy = ui::errorText(e);
                }
                return;
            }
            {
                const std::lock_guard lock(guard);
                for (size_t k = from; k < to; ++k)
                    m_sent[size_t(line[rowsOf[k]])] = 1;
                for (int r = 0; r < PQntuples(res.get()); ++r)
                    m_errors.insert(line[rowsOf[from + std::atoi(PQgetvalue(res.get(), r, 0)) - 1]],
                                    QString::fromUtf8(PQgetvalue(res.get(), r, 1)));
            }
            progress(done += qint64(to - from), total);
        }
    };
    progress(0, total);
    {
        // the first part on `con`, each other one on a twin of it; the threads are joined before
        // their sessions go (declared after them)
        std::vector<std::unique_ptr<data::Connection>> twins;
        for (int s = 1; s < kSessions; ++s)
            twins.push_back(con.twin());
        std::vector<std::jthread> others;
        for (int s = 1; s < kSessions; ++s)
            others.emplace_back([&, s] { send(*twins[size_t(s - 1)], part[s]); });
        send(con, part[0]);
    }
    m_recorded = 0;
    for (int i = 1; i <= rows; ++i)
        m_recorded += m_sent[size_t(i)] && !m_errors.contains(i);
    // of a statement lost and one not sent, the earlier row is where the import stopped
    const int stoppedRow = lostAt > 0 && stoppedAt > 0 ? std::min(lostAt, stoppedAt) : std::max(lostAt, stoppedAt);
    const QString rest = QStringLiteral("Randurile de dinaintea lui au fost inregistrate, de la el incolo nu toate; "
                                        "reluati importul.");
    if (lostAt > 0)
        throw ui::UserError(QStringLiteral("Importul s-a oprit la randul %1 al fisierului: %2\n%3")
                                .arg(workbookRow(stoppedRow))
                                .arg(lostWhy, rest));
    if (stoppedAt > 0)
        throw Stopped(QStringLiteral("Importul a fost oprit, cum ati cerut, la randul %1 al fisierului.\n%2\n"
                                     "Randuri inregistrate: %3; refuzate: %4; netrimise: %5.")
                          .arg(workbookRow(stoppedRow))
                          .arg(rest)
                          .arg(recordedCount())
                          .arg(refusedCount())
                          .arg(notSentCount()));
}

QString CourierInvoiceImport::listSql()
{
    return QStringLiteral(
        "select cast(:pFirmaCurier as text) as firma_curier, x.\"Data\", x.\"AWB\", x.\"Expeditor\", x.\"Destinatar\", "
        "x.\"Valoare\", x.err, a.data_doc, a.tip_doc, a.nr_doc, x.nr_linie::integer as nr_linie, "
        "x.nr_linie::integer + cast(:pRandAntet as integer) as \"Rand\" "
        "from unnest(cast(:pData as text[]), cast(:pAWB as text[]), cast(:pExpeditor as text[]), "
        "cast(:pDestinatar as text[]), cast(:pValoare as text[]), cast(:pErr as text[])) "
        "with ordinality as x(\"Data\", \"AWB\", \"Expeditor\", \"Destinatar\", \"Valoare\", err, nr_linie) "
        "left join awb a on a.firma_curier = cast(:pFirmaCurier as text) and a.awb = x.\"AWB\" "
        "order by x.nr_linie, a.data_doc, a.tip_doc, a.nr_doc");
}

void CourierInvoiceImport::openList(data::Query &list) const
{
    const int rows = rowCount();
    QStringList err;
    err.reserve(rows);
    const bool stopped = !m_sent.empty() && notSentCount() > 0;
    for (int i = 1; i <= rows; ++i) {
        if (stopped && !m_sent[size_t(i)] && !m_errors.contains(i))
            err << QStringLiteral("Netrimis: importul s-a oprit inainte de acest rand.");
        else
            err << m_errors.value(i); // a null string where the row was recorded
    }
    list.close();
    list.setParam(QStringLiteral("pFirmaCurier"), m_courier);
    list.setParam(QStringLiteral("pRandAntet"), workbookRow(0));
    for (qsizetype c = 0; c < columns().size(); ++c) // :pData, :pAWB, ...
        list.setParam(u'p' + columns()[c], rows ? textArray(m_rows.values[size_t(c)]) : QStringLiteral("{}"));
    list.setParam(QStringLiteral("pErr"), textArray(err, true));
    list.open();
}
