#pragma once

#include <QString>

#include <stdexcept>

namespace data {

// What a server error is about, from the error's own fields (libpq's PG_DIAG_SCHEMA_NAME,
// PG_DIAG_TABLE_NAME, ...): the same whatever language the server writes its messages in, so
// that code never reads them out of the wording. Empty where the error names no such thing.
struct ServerDiagnostics
{
    QString schema;
    QString table;
    QString column;
    QString dataType;
    QString constraint;
};

// An error of the data layer: the message is what the user sees (the server's own text
// for server errors), the details what waits behind "Detalii" (empty: none). A server's error
// keeps the column it names (its diagnostic field, empty when it names none).
class DataError : public std::runtime_error
{
public:
    explicit DataError(const QString &message, const QString &sqlState = {}, const ServerDiagnostics &diagnostics = {},
                       const QString &details = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState), m_diagnostics(diagnostics),
          m_details(details)
    {
    }
    QString message() const { return m_message; }
    QString sqlState() const { return m_sqlState; }
    // The statement lost to another session's locks or changes (a deadlock, a lock time-out, a
    // serialization failure): it says nothing of what the statement was given, and the same
    // statement run again in a new transaction may well go through.
    bool lostToAnotherSession() const
    {
        return m_sqlState == QLatin1String("40P01") || m_sqlState == QLatin1String("55P03")
               || m_sqlState == QLatin1String("40001");
    }
    const ServerDiagnostics &diagnostics() const { return m_diagnostics; }
    QString details() const { return m_details; }

private:
    QString m_message;
    QString m_sqlState;
    ServerDiagnostics m_diagnostics;
    QString m_details;
};

// A write refused because the row was changed or deleted by someone else since it was read.
class RowChangedError : public DataError
{
public:
    using DataError::DataError;
};

// A value a field's type cannot hold ("abc" typed for a number), or one past the range of the
// server column it is written to (the reason says which range).
class InvalidValueError : public DataError
{
public:
    InvalidValueError(const QString &text, const QString &field, const QString &reason = {})
        : DataError(messageFor(text, field, reason)), m_text(text), m_field(field), m_reason(reason) {}
    QString text() const { return m_text; }
    QString field() const { return m_field; }
    QString reason() const { return m_reason; }

    // What the user reads: the caption of the column or box the text was typed into, the text,
    // and why it is refused when the type alone does not say it.
    static QString messageFor(const QString &text, const QString &caption, const QString &reason = {})
    {
        QString m = QStringLiteral("Valoare invalida pentru \"%1\": %2").arg(caption, text);
        if (!reason.isEmpty())
            m += QStringLiteral(" (%1)").arg(reason);
        return m;
    }

private:
    QString m_text;
    QString m_field;
    QString m_reason;
};

// What the user reads for a server's refusal of one field's value (SQLSTATE 22003 out of range,
// 22001 too long, 23502 missing), naming the field by caption; empty for any other refusal.
// caption is empty when the server did not say which column it refused.
QString fieldRefusalMessage(const QString &sqlState, const QString &caption);

} // namespace data
