/*
 * Gives windows their keyboard behaviour. Event filters turn a plain Enter press in a box into a
 * click of a button. tabInLayoutOrder chains the tab order by walking the layouts, and
 * focusFirstEmpty moves the focus to the first empty editable line edit. enterClicks marks its box
 * with a property, and the window-wide MainButton filter looks for that property up the focus
 * widget's parents, so a box with its own button never also clicks the main one. Both filters are
 * children of the widget they watch and hold their button through QPointer, so a deleted button
 * only means no click.
 */
#include "forms/Keyboard.h"

#include "platform/ui/DateEdit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace forms {

namespace {

// Only a key press counts, and Return and keypad Enter count alike. Shift and the keypad flag are
// allowed, but any other modifier rules the press out: Ctrl+Return leaves ControlModifier after
// the mask, so it is not Enter.
bool isEnter(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *k = static_cast<const QKeyEvent *>(event);
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        && !(k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
}

// The boxes the main button answers for: line edits, combos and spin boxes (QDateEdit is a spin
// box).
bool isOneLineBox(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w);
}

// Returns whether it clicked, so a filter eats the Enter only then; otherwise the key goes on to
// the box and its parents.
bool clickIfUsable(QAbstractButton *button)
{
    // hidden: on another tab of the window
    if (!button || !button->isEnabled() || !button->isVisibleTo(button->window()))
        return false;
    button->click();
    return true;
}

// Set to true by enterClicks on its box and read by MainButton up the focus widget's parents.
const char *const kOwnButton = "wqivEnterClicks";

// A date box that refused what was typed has said so: Enter there starts nothing with it.
bool holdsRefusedText(QWidget *from, const QWidget *upTo)
{
    // Walks from from up through its parents and stops after upTo; a null upTo walks to the
    // top-level widget.
    for (QWidget *w = from; w; w = w->parentWidget()) {
        if (auto *date = qobject_cast<ui::DateEdit *>(w); date && date->holdsUnreadableText())
            return true;
        if (w == upTo)
            break;
    }
    return false;
}

// Enter in the box clicks the button. A box of several parts (a date box) hears it after its
// edit has taken the text: an edit passes Enter on to its parent.
class EnterClicks : public QObject
{
public:
    // The filter is the box's child, so it dies with the box.
    EnterClicks(QWidget *box, QAbstractButton *button) : QObject(box), m_button(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false lets the event reach the box as usual.
        if (!isEnter(event))
            return false;
        // an open completer or drop-down takes its own Enter
        if (QApplication::activePopupWidget() || holdsRefusedText(static_cast<QWidget *>(watched), nullptr))
            return false;
        return clickIfUsable(m_button);
    }

private:
    // Becomes null when the button is deleted, and clickIfUsable then does nothing.
    QPointer<QAbstractButton> m_button;
};

// Enter that a one-line box of the window left unanswered (a line edit passes it on to its
// parents) clicks the main button.
class MainButton : public QObject
{
public:
    MainButton(QWidget *window, QAbstractButton *button) : QObject(window), m_window(window), m_button(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Sees only Enter delivered to the window itself, which is what a box that ignored the key
        // passes up.
        if (watched != m_window || !isEnter(event) || QApplication::activePopupWidget())
            return false;
        // The window's last focused child, checked next to be inside the window and a one-line
        // box.
        QWidget *focus = m_window->focusWidget();
        if (!focus || !m_window->isAncestorOf(focus) || !isOneLineBox(focus) || holdsRefusedText(focus, m_window))
            return false;
        // A box marked by enterClicks anywhere between the focus and the window owns the Enter.
        // For example, the focused inner edit of a marked date box finds the mark on its parent.
        for (QWidget *w = focus; w && w != m_window; w = w->parentWidget())
            if (w->property(kOwnButton).toBool())
                return false;
        return clickIfUsable(m_button);
    }

private:
    QWidget *m_window;
    QPointer<QAbstractButton> m_button;
};

// Declared ahead because collect and collectWidget call each other.
void collect(QLayout *layout, QList<QWidget *> &out);

// Other windows are skipped. A widget with a layout lists itself only if it takes Tab and has no
// proxy, then lists its layout's contents. A plain widget lists its focus proxy in its own place.
void collectWidget(QWidget *w, QList<QWidget *> &out)
{
    if (!w || w->isWindow())
        return;
    if (w->layout()) {
        // a box of several parts (a date box) is reached through its parts
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            out << w;
        collect(w->layout(), out);
        return;
    }
    if (w->focusProxy())
        out << w->focusProxy();
    else if (w->focusPolicy() & Qt::TabFocus)
        out << w;
}

// An item that is neither a widget nor a layout (a spacer) adds nothing.
void collectItem(QLayoutItem *item, QList<QWidget *> &out)
{
    if (!item)
        return;
    if (QWidget *w = item->widget())
        collectWidget(w, out);
    else if (QLayout *l = item->layout())
        collect(l, out);
}

void collect(QLayout *layout, QList<QWidget *> &out)
{
    // Grid items are ordered by their top-left cell, row first. The stable sort keeps items of one
    // cell in index order: items added at (1,0), (0,1), (0,0) come out as (0,0), (0,1), (1,0).
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        struct Placed
        {
            int row, column, index;
        };
        QList<Placed> placed;
        for (int i = 0; i < grid->count(); ++i) {
            int r, c, rs, cs;
            grid->getItemPosition(i, &r, &c, &rs, &cs);
            placed.push_back({r, c, i});
        }
        std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        for (const Placed &p : placed)
            collectItem(grid->itemAt(p.index), out);
        return;
    }
    // Other layouts keep their items' index order.
    for (int i = 0; i < layout->count(); ++i)
        collectItem(layout->itemAt(i), out);
}

} // namespace

void enterClicks(QWidget *box, QAbstractButton *button)
{
    box->setProperty(kOwnButton, true);
    box->installEventFilter(new EnterClicks(box, button));
}

void setMainButton(QWidget *window, QAbstractButton *button)
{
    window->installEventFilter(new MainButton(window, button));
}

void tabInLayoutOrder(QWidget *root)
{
    if (!root->layout())
        return;
    QList<QWidget *> order;
    collect(root->layout(), order);
    // Removes only a widget listed twice in a row; repeats further apart stay.
    order.erase(std::unique(order.begin(), order.end()), order.end());
    // Links each neighbouring pair, so n widgets take n-1 calls and one widget takes none.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

bool focusFirstEmpty(QWidget *window)
{
    QWidget *w = window;
    QList<QWidget *> seen;
    // Stops on a null link, on coming back to the window, or on a widget met before, so a loop in
    // the chain that skips the window still ends.
    while ((w = w->nextInFocusChain()) && w != window && !seen.contains(w)) {
        seen << w;
        auto *edit = qobject_cast<QLineEdit *>(w);
        // Skips anything that is not a line edit of this window that is enabled, writable, visible
        // in the window, reachable by Tab and empty.
        if (!edit || !window->isAncestorOf(edit) || !edit->isEnabled() || edit->isReadOnly() || !edit->isVisibleTo(window)
            || !(edit->focusPolicy() & Qt::TabFocus) || !edit->text().isEmpty())
            continue;
        edit->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

} // namespace forms
