#include "platform/ui/Messages.h"

#include "platform/data/DataError.h"
#include "platform/ui/Seams.h"

namespace ui {

namespace {

constexpr qsizetype kQuoteMaxLines = 10;
quint64 g_errorBoxes = 0;

// n, or one less where the character before n would be cut from its surrogate pair.
qsizetype cutAt(QStringView s, qsizetype n)
{
    if (n >= s.size())
        return s.size();
    return n > 0 && s.at(n - 1).isHighSurrogate() ? n - 1 : n;
}

// Where the part of `s` to show ends: at most maxChars characters and maxLines lines.
qsizetype shownEnd(QStringView s, qsizetype maxChars, qsizetype maxLines)
{
    qsizetype end = qMin(s.size(), maxChars);
    qsizetype lines = 1;
    for (qsizetype i = 0; i < end; ++i) {
        if (s.at(i) == u'\n' && ++lines > maxLines) {
            end = i;
            break;
        }
    }
    return cutAt(s, end);
}

// rest, a blank line, then details; at most messageDetailsMaxChars of them, saying when cut.
QString boundedDetails(QStringView rest, QStringView details)
{
    const QStringView sep = !rest.isEmpty() && !details.isEmpty() ? QStringView(u"\n\n") : QStringView();
    const qsizetype total = rest.size() + sep.size() + details.size();
    QString out;
    out.reserve(qMin(total, messageDetailsMaxChars) + 64);
    out += rest.left(messageDetailsMaxChars);
    if (out.size() < messageDetailsMaxChars) {
        out += sep;
        out += details.left(messageDetailsMaxChars - out.size());
    }
    if (out.size() < total) {
        if (out.back().isHighSurrogate())
            out.chop(1); // not half a character
        out += QStringLiteral("\n[... restul textului nu este afisat]");
    }
    return out;
}

const QString kBoxCut = QStringLiteral("\n[... text trunchiat; restul este la \"Detalii\"]");
const QString kQuoteCut = QStringLiteral("... [raspuns trunchiat; restul este la \"Detalii\"]");

} // namespace

MessageText boundedMessage(const QString &text, const QString &details)
{
    const qsizetype end = shownEnd(text, messageShownMaxChars, messageShownMaxLines);
    if (end == text.size())
        return {text, details.size() <= messageDetailsMaxChars ? details : boundedDetails({}, details)};
    return {text.left(end) + kBoxCut, boundedDetails(QStringView(text).mid(end), details)};
}

MessageText quoteServer(const QString &lead, const QString &serverText, const QString &tail)
{
    const qsizetype end = shownEnd(serverText, serverQuoteMaxChars, kQuoteMaxLines);
    if (end == serverText.size())
        return {lead + serverText + tail, {}};
    return {lead + serverText.left(end) + kQuoteCut + tail, boundedDetails(QStringView(serverText).mid(end), {})};
}

MessageText quoteServer(const QString &lead, const QByteArray &serverBody, const QString &tail)
{
    // Past this many bytes there are more characters than can be shown (at most 4 bytes make
    // one), so the details say the rest was left out.
    constexpr qsizetype maxBytes = 4 * (serverQuoteMaxChars + messageDetailsMaxChars);
    qsizetype n = qMin(serverBody.size(), maxBytes);
    while (n < serverBody.size() && n > 0 && (uchar(serverBody.at(n)) & 0xC0) == 0x80)
        --n; // not inside a character
    return quoteServer(lead, QString::fromUtf8(serverBody.constData(), n), tail);
}

void showMessage(const QString &text) { showMessage(text, QString()); }
void showMessage(const QString &text, const QString &details)
{
    const MessageText m = boundedMessage(text, details);
    dialogSeam().showMessage(m.text, m.details);
}
void showMessage(const MessageText &m) { showMessage(m.text, m.details); }
void showError(const QString &text) { showError(text, QString()); }

quint64 errorBoxesShown() { return g_errorBoxes; }

void showError(const QString &text, const QString &details)
{
    ++g_errorBoxes;
    const MessageText m = boundedMessage(text, details);
    dialogSeam().showError(m.text, m.details);
}

namespace {
std::function<QString(const std::exception &)> &detailsReader()
{
    static std::function<QString(const std::exception &)> reader;
    return reader;
}
} // namespace

void setErrorDetailsReader(std::function<QString(const std::exception &)> reader)
{
    detailsReader() = std::move(reader);
}

QString errorDetails(const std::exception &e)
{
    if (const auto *u = dynamic_cast<const UserError *>(&e))
        return u->details();
    return detailsReader() ? detailsReader()(e) : QString();
}
bool confirm(const QString &text) { return dialogSeam().confirm(boundedMessage(text).text); }

QString errorText(const std::exception &e)
{
    if (const auto *u = dynamic_cast<const UserError *>(&e))
        return u->message();
    if (const auto *d = dynamic_cast<const data::DataError *>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

bool runGuarded(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        showError(errorText(e), errorDetails(e));
    } catch (...) {
        showError(QStringLiteral("Unexpected error"));
    }
    return false;
}

} // namespace ui
