#pragma once

#include <QString>
#include <stdexcept>

namespace data {

// An error of the data layer: the message is what the user sees (the server's own text
// for server errors).
class DataError : public std::runtime_error
{
public:
    explicit DataError(const QString &message, const QString &sqlState = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState) {}
    QString message() const { return m_message; }
    QString sqlState() const { return m_sqlState; }

private:
    QString m_message;
    QString m_sqlState;
};

// A write refused because the row was changed or deleted by someone else since it was read.
class RowChangedError : public DataError
{
public:
    using DataError::DataError;
};

} // namespace data
