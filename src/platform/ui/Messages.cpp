#include "platform/ui/Messages.h"

#include "platform/data/DataError.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Seams.h"

#include <limits>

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

bool isLineSeparator(char16_t c)
{
    switch (c) {
    case u'\n': case u'\r': case u'\v': case u'\f': case 0x0085: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// What `s` takes of a box: characters (a tab as the room it takes) and lines.
struct Extent
{
    qsizetype chars = 0;
    qsizetype lines = 1;
};

// Where the part of `s` to show ends: at most maxChars characters and maxLines lines (a line
// separator that would start one line too many is not shown). With `extent`, what the shown
// part takes.
qsizetype shownEnd(QStringView s, qsizetype maxChars, qsizetype maxLines, Extent *extent = nullptr)
{
    Extent e;
    qsizetype end = s.size();
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        const bool newLine = isLineSeparator(c) && !(c == u'\n' && i > 0 && s.at(i - 1) == u'\r');
        const qsizetype width = c == u'\t' ? messageTabChars : 1;
        if ((newLine && e.lines + 1 > maxLines) || e.chars + width > maxChars) {
            end = cutAt(s, i);
            break;
        }
        e.lines += newLine ? 1 : 0;
        e.chars += width;
    }
    if (extent)
        *extent = e;
    return end;
}

Extent extentOf(QStringView s)
{
    Extent e;
    shownEnd(s, std::numeric_limits<qsizetype>::max() / 2, std::numeric_limits<qsizetype>::max() / 2, &e);
    return e;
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

namespace {

// What a box shows of `body` between `before` and `after`, which are shown whole: as much of
// body as the bounds leave room for (cut at a character, saying so), the rest of it and then
// `details` behind "Detalii".
MessageText fitBox(const QString &before, QStringView body, const QString &after, const QString &details)
{
    const Extent fixed = extentOf(QString(before + after));
    const qsizetype chars = messageShownMaxChars - fixed.chars;
    const qsizetype lines = messageShownMaxLines - (fixed.lines - 1);
    qsizetype end = chars > 0 && lines > 0 ? shownEnd(body, chars, lines) : 0;
    const auto shown = [&](qsizetype e) {
        QString s = before;
        s += body.left(e);
        if (e < body.size())
            s += kBoxCut;
        return s += after;
    };
    if (!fitsBoxText(shown(end))) {
        // characters too wide or too tall for the box: the longest start that fits
        qsizetype fits = 0, tooMuch = end;
        while (tooMuch - fits > 1) {
            const qsizetype mid = cutAt(body, fits + (tooMuch - fits) / 2);
            if (mid <= fits)
                break;
            (fitsBoxText(shown(mid)) ? fits : tooMuch) = mid;
        }
        end = fits;
    }
    if (end == body.size())
        return {shown(end), details.size() <= messageDetailsMaxChars ? details : boundedDetails({}, details)};
    return {shown(end), boundedDetails(body.mid(end), details)};
}

// Whether `question` leaves a box room for some of what it is about.
bool fitsAsQuestion(const QString &question)
{
    const Extent e = extentOf(question);
    return e.chars <= messageShownMaxChars / 2 && e.lines <= messageShownMaxLines / 2 && fitsBoxText(question);
}

// Where the last paragraph of `text` starts: after its last blank line, else its last line
// separator; -1 when it has one line only.
qsizetype lastParagraph(const QString &text)
{
    const qsizetype blank = text.lastIndexOf(QLatin1String("\n\n"));
    if (blank >= 0)
        return blank;
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        if (isLineSeparator(text.at(i).unicode()))
            return i;
    return -1;
}

} // namespace

qsizetype shownLength(QStringView text, qsizetype maxChars, qsizetype maxLines)
{
    return shownEnd(text, maxChars, maxLines);
}

MessageText boundedMessage(const QString &text, const QString &details)
{
    return fitBox({}, text, {}, details);
}

MessageText boundedQuestion(const QString &text)
{
    const qsizetype at = lastParagraph(text);
    const QString question = at < 0 ? QString() : text.mid(at); // with the separator before it
    if (at < 0 || !fitsAsQuestion(question))
        return boundedMessage(text);
    return fitBox({}, QStringView(text).left(at), question, {});
}

MessageText boundedQuestion(const QString &question, const MessageText &context)
{
    if (context.text.isEmpty())
        return boundedMessage(question, context.details);
    const QString before = question + QStringLiteral("\n\n");
    if (!fitsAsQuestion(before))
        return boundedMessage(before + context.text, context.details);
    return fitBox(before, context.text, {}, context.details);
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
    if (const auto *d = dynamic_cast<const data::DataError *>(&e); d && !d->details().isEmpty())
        return d->details();
    return detailsReader() ? detailsReader()(e) : QString();
}
bool confirm(const QString &text)
{
    const MessageText m = boundedQuestion(text);
    return dialogSeam().confirm(m.text, m.details);
}

bool confirm(const QString &question, const MessageText &context)
{
    const MessageText m = boundedQuestion(question, context);
    return dialogSeam().confirm(m.text, m.details);
}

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
