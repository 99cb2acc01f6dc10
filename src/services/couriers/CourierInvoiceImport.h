#pragma once

#include "services/workbook/u_fmxProcConversie.h"

#include "platform/ui/Messages.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

namespace data {
class Connection;
class Query;
} // namespace data

// A courier's invoice workbook recorded as its AWBs' costs: the invoice date and value without
// VAT of each row go to the row's AWB through o_upsert_un_awb_factura_curier, a few thousand
// rows per statement. Knows no window: a screen runs each phase as a busy call and shows the list.
class CourierInvoiceImport
{
public:
    // The header cells the import reads, as the workbook writes them.
    static const QStringList &columns(); // "Data", "AWB", "Expeditor", "Destinatar", "Valoare"
    // Rows recorded per statement: each statement is one round trip and one commit.
    static constexpr int kRowsPerStatement = 2000;
    // Sessions recording at once (the server works on each at a time).
    static constexpr int kSessions = 2;

    explicit CourierInvoiceImport(const QString &courier) : m_courier(courier) {}

    // Worksheet 1 of the workbook at `path`, as the conversion reads it; throws ui::UserError
    // for a file it cannot read, or whose header lacks one of columns(). A cell the database
    // cannot hold (a NUL) refuses its row, with its message.
    void read(const QString &path);
    int rowCount() const;

    // Records every row read and not refused, on `con` and a twin of it. Dates and amounts go to
    // the server in forms it reads the same whatever the user's regional settings: a date or
    // number the regional formats read back as ISO 8601 or with a decimal point; any other text
    // as written, for the server to read or refuse. A row the server refuses keeps its message
    // (errors()) and stops no other. progress(done, total) follows the rows, called from either
    // session's thread. A statement that lost to another session (a deadlock, a lock time-out, a
    // serialization failure: another import of the same AWBs) refuses no row: it runs again, a
    // few times after short pauses. A statement that fails as a whole otherwise (the connection
    // lost), or still loses after its tries, throws
    // ui::UserError naming the first row it did not record: the rows before it stay recorded
    // (an import run again records the same values).
    void record(data::Connection &con, const std::function<void(qint64 done, qint64 total)> &progress);

    // Asks record(), from any thread, to send no statement after those under way; once they
    // are answered it throws Stopped, naming the first row not recorded as a lost connection
    // does (the rows before it stay recorded). Holds until the next read().
    void stop() { m_stop = true; }
    class Stopped : public ui::UserError
    {
    public:
        using ui::UserError::UserError;
    };

    // Of the rows read, after record(): those recorded, those refused (while read or by the
    // server) and those never sent (an import stopped or cut off).
    int recordedCount() const { return m_recorded; }
    int refusedCount() const { return int(m_errors.size()); }
    int notSentCount() const { return rowCount() - m_recorded - refusedCount(); }
    // The workbook's row number of a row by its position in the sheet (from 1).
    int workbookRow(int line) const { return m_rows.firstRow + line - 1; }

    // The message of each refused row, by its position in the sheet after the header (from 1).
    const QMap<int, QString> &errors() const { return m_errors; }

    // Opens `list` (a query of listSql()) on the rows read, each with its error.
    void openList(data::Query &list) const;
    // The rows read in file order, each with the courier, its message ("err"; for a row never
    // sent, that it was not), its position (nr_linie) and its row in the workbook ("Rand"),
    // joined with the documents of its AWB.
    static QString listSql();

private:
    QString m_courier;
    TfmxProcConversie::SheetColumns m_rows;
    QMap<int, QString> m_errors;
    std::vector<char> m_sent; // by position (from 1): answered by the server
    int m_recorded = 0;
    std::atomic<bool> m_stop = false;
};
