#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

namespace ui {

// An error a form raises with a fixed text for the user ("Apasati butonul \"Cauta\".").
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString &message, const QString &details = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_details(details) {}
    QString message() const { return m_message; }
    // Technical detail shown behind "Detalii" (empty: none).
    QString details() const { return m_details; }

private:
    QString m_message;
    QString m_details;
};

// Information box.
void showMessage(const QString &text);
// Error box (the text of a failed action).
void showError(const QString &text);
// Error box with technical detail behind a "Detalii" button (a plain box when `details` is empty).
void showError(const QString &text, const QString &details);
// Yes/No box with No as the default button; true only for Yes.
bool confirm(const QString &text);

// The text a user should see for an exception: UserError and data::DataError give their
// message, anything else its what().
QString errorText(const std::exception &e);
// The technical detail of an exception: a UserError's, else what the installed reader finds
// (layers this one does not know register theirs); empty when there is none.
QString errorDetails(const std::exception &e);
void setErrorDetailsReader(std::function<QString(const std::exception &)> reader);

// Runs handler; an exception is shown as an error box. Returns false when it failed.
bool runGuarded(const std::function<void()> &handler);

// A slot-callable that runs handler guarded (for connect(); signal arguments are ignored).
inline std::function<void()> guarded(std::function<void()> handler)
{
    return [h = std::move(handler)] { runGuarded(h); };
}

// connect(sender, signal, receiver, handler) where an exception of handler is shown instead
// of escaping into the event loop.
template<typename Sender, typename Signal, typename Receiver>
auto connectGuarded(Sender *sender, Signal signal, Receiver *receiver, std::function<void()> handler)
{
    return QObject::connect(sender, signal, receiver, guarded(std::move(handler)));
}

} // namespace ui
