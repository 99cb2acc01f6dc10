#include "platform/ui/PlainText.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

namespace ui {

QString plainToolTip(const QString &text)
{
    const qsizetype end = shownLength(text, messageShownMaxChars, messageShownMaxLines);
    QString shown = wrappable(text.left(end), QFontMetrics(QToolTip::font()));
    if (end < text.size())
        shown += QStringLiteral("\n[...]");
    // escaped, with its line breaks and spaces kept: the tooltip takes it for markup it wrote
    return Qt::convertFromPlainText(shown, Qt::WhiteSpacePre);
}

bool PlainTextFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Polish) {
        if (auto *label = qobject_cast<QLabel *>(watched); label && label->textFormat() == Qt::AutoText)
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
