/*
 * Finds the text a user reads beside a widget, for messages that name it. captionOf tries four
 * sources in turn: a non-empty "caption" property (returned as is), the label of a QFormLayout row
 * whose field is or contains the widget, a QLabel whose buddy it is, then the QLabel or button
 * just before it in a layout of its parent. Texts from the three label sources are cleaned of "&",
 * leading "*" and trailing ":" marks. The object name is the last resort when cleaning leaves
 * nothing.
 */
#include "platform/ui/Caption.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QVariant>
#include <QWidget>

namespace ui {

namespace {

// Searches nested layouts recursively, so a field that is a container or a sub-layout counts for
// every box inside it.
bool layoutHolds(const QLayout *layout, const QWidget *widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (const QWidget *w = item->widget(); w && (w == widget || w->isAncestorOf(widget)))
            return true;
        if (const QLayout *inner = item->layout(); inner && layoutHolds(inner, widget))
            return true;
    }
    return false;
}

// Example: " * &Data:: " loses "&", is trimmed to "* Data::", drops the leading "*" to give
// "Data::", then both colons, ending as "Data".
QString cleaned(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.startsWith(QLatin1Char('*')))
        text = text.mid(1).trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// findChildren searches the whole window, and the first matching row wins. Rows lacking either a
// label item or a field item, such as spanning rows, are skipped.
QString formRowLabel(const QWidget *window, const QWidget *widget)
{
    for (const QFormLayout *form : window->findChildren<QFormLayout *>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
            QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole);
            if (!field || !label)
                continue;
            const QWidget *fw = field->widget();
            const bool holds = fw ? (fw == widget || fw->isAncestorOf(widget))
                                  : (field->layout() && layoutHolds(field->layout(), widget));
            // A row whose label item is not a QLabel gives nothing, and the search goes on to
            // later rows and forms.
            if (const auto *l = qobject_cast<const QLabel *>(label->widget()); holds && l)
                return l->text();
        }
    }
    return {};
}

// The label (or check box) just before the widget in the box layout that holds it.
QString precedingLabel(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent || !parent->layout())
        return {};
    // Breadth-first over the parent's layout and its nested layouts. Only the item right before
    // the widget in the same layout counts, so a widget placed first in its layout gets nothing
    // from that layout.
    QList<const QLayout *> layouts{parent->layout()};
    while (!layouts.isEmpty()) {
        const QLayout *layout = layouts.takeFirst();
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->layout())
                layouts << item->layout();
            if (item->widget() != widget || i == 0)
                continue;
            const QWidget *before = layout->itemAt(i - 1)->widget();
            if (const auto *l = qobject_cast<const QLabel *>(before))
                return l->text();
            if (const auto *b = qobject_cast<const QAbstractButton *>(before)) // "[x] Ramburs [ 0,00 ]"
                return b->text();
        }
    }
    return {};
}

} // namespace

QString captionOf(const QWidget *widget)
{
    if (!widget)
        return {};
    // An explicit caption bypasses every lookup and is not cleaned.
    const QVariant set = widget->property("caption");
    if (set.isValid() && !set.toString().isEmpty())
        return set.toString();
    QString text = formRowLabel(widget->window(), widget);
    if (text.isEmpty())
        for (const QLabel *l : widget->window()->findChildren<QLabel *>())
            if (l->buddy() == widget) {
                text = l->text();
                break;
            }
    if (text.isEmpty())
        text = precedingLabel(widget);
    // Cleaning may empty a text made only of marks; the object name is then used.
    text = cleaned(text);
    return text.isEmpty() ? widget->objectName() : text;
}

} // namespace ui
