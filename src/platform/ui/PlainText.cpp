#include "platform/ui/PlainText.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace ui {

namespace {

// Runs of spaces and a tab's room as typed, in markup that folds white space into one space: a
// space after another and the rest of a tab's four columns become no-break spaces, so the line
// still wraps at each run.
QString keptSpaces(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool afterSpace = false;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t') {
            out += afterSpace ? QChar(QChar::Nbsp) : QChar(u' ');
            if (c == u'\t')
                out += QString(3, QChar::Nbsp);
            afterSpace = true;
        } else {
            out += c;
            afterSpace = false;
        }
    }
    return out;
}

} // namespace

QString plainToolTip(const QString &text)
{
    const qsizetype end = shownLength(text, messageShownMaxChars, messageShownMaxLines);
    QString shown = wrappable(keptSpaces(QStringView(text).left(end)), QFontMetrics(QToolTip::font()));
    if (end < text.size())
        shown += QStringLiteral("\n[...]");
    // escaped, with its line breaks kept: the tooltip takes it for markup it wrote, and wraps it
    // within the screen (as white-space "pre" it would not wrap at all)
    return Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal);
}

bool PlainTextFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Polish) {
        // not the tooltip's own window: it is given plainToolTip's escaped markup to lay out
        if (auto *label = qobject_cast<QLabel *>(watched);
            label && label->textFormat() == Qt::AutoText && label->windowType() != Qt::ToolTip)
            label->setTextFormat(Qt::PlainText);
    } else if (event->type() == QEvent::ToolTip) {
        auto *w = static_cast<QWidget *>(watched);
        if (!w->toolTip().isEmpty()) {
            const auto *help = static_cast<QHelpEvent *>(event);
            QToolTip::showText(help->globalPos(), plainToolTip(w->toolTip()), w, QRect(), w->toolTipDuration());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
