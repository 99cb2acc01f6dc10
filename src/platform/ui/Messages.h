#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

namespace ui {

// A message for a box: the text shown and the technical detail behind "Detalii" (empty: none).
struct MessageText
{
    QString text;
    QString details;
};

// A box shows at most this many characters (and lines) of its text: a longer text is cut there,
// says so, and the rest goes behind "Detalii", which itself holds at most messageDetailsMaxChars
// (a server's refusal can be megabytes: laid out whole, it froze the window). A tab counts as
// the room it takes on a line (messageTabChars); every line separator counts as a line (\n,
// \r, \r\n, form feed, vertical tab, U+0085, U+2028, U+2029); and the text is cut sooner where
// its characters are so wide or tall that the box would not fit a 1366x768 screen.
inline constexpr qsizetype messageShownMaxChars = 600;
inline constexpr qsizetype messageShownMaxLines = 20;
inline constexpr qsizetype messageTabChars = 12;
inline constexpr qsizetype messageDetailsMaxChars = 32 * 1024;
// Of a server's text quoted inside a message, at most this many characters show.
inline constexpr qsizetype serverQuoteMaxChars = 300;

// How many of text's characters (UTF-16 units, not splitting a character) a box of these bounds
// shows, counting tabs and line separators as above.
qsizetype shownLength(QStringView text, qsizetype maxChars, qsizetype maxLines);

// What a box shows for text and details: within the bounds above, the cut rest of the text
// first in the details, then the details given.
MessageText boundedMessage(const QString &text, const QString &details = {});

// A message around a server's text: lead, the server's first serverQuoteMaxChars characters
// (saying that it was cut, when it was), then tail; the rest of the server's text, bounded, is
// the detail. A short text is quoted unchanged, without detail.
MessageText quoteServer(const QString &lead, const QString &serverText, const QString &tail = {});
// The same for a reply body (UTF-8); only its bounded start is decoded.
MessageText quoteServer(const QString &lead, const QByteArray &serverBody, const QString &tail = {});

// An error a form raises with a fixed text for the user ("Apasati butonul \"Cauta\".").
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString &message, const QString &details = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_details(details) {}
    // A message built around a server's text (quoteServer).
    explicit UserError(const MessageText &m) : UserError(m.text, m.details) {}
    QString message() const { return m_message; }
    // Technical detail shown behind "Detalii" (empty: none).
    QString details() const { return m_details; }

private:
    QString m_message;
    QString m_details;
};

// The boxes bound what they show (boundedMessage), whatever text they are given.
// Information box.
void showMessage(const QString &text);
// Information box with detail behind a "Detalii" button (a plain box when `details` is empty).
void showMessage(const QString &text, const QString &details);
void showMessage(const MessageText &m);
// Error box (the text of a failed action).
void showError(const QString &text);
// Error box with technical detail behind a "Detalii" button (a plain box when `details` is empty).
void showError(const QString &text, const QString &details);
// Yes/No box with No as the default button; true only for Yes. The text's last paragraph (after
// its last blank line, else its last line) is the question and is always shown whole: what is
// cut to keep the box within its bounds comes from before it and waits behind "Detalii".
bool confirm(const QString &text);
// Yes/No box asking `question` (shown first, whole) about `context` (a message, such as a
// quoteServer() of a server's refusal): the context is bounded to the room the question leaves,
// its rest and its details behind "Detalii".
bool confirm(const QString &question, const MessageText &context);
// What a Yes/No box shows for the text of confirm(text), and behind "Detalii".
MessageText boundedQuestion(const QString &text);
// What a Yes/No box shows for confirm(question, context), and behind "Detalii".
MessageText boundedQuestion(const QString &question, const MessageText &context);
// How many error boxes this program has shown: a screen tells by it whether an action it
// handed to a dialog met a failure there (the dialog shows it and stays open).
quint64 errorBoxesShown();

// The text a user should see for an exception: UserError and data::DataError give their
// message, anything else its what().
QString errorText(const std::exception &e);
// The technical detail of an exception: a UserError's or a DataError's, else what the installed reader finds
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
