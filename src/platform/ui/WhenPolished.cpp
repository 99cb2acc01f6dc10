/*
 * Defers work on a widget until Qt polishes it, by hanging a helper QObject named kName under the
 * widget that filters its events. whenPolished finds or makes that helper and queues the action.
 * The helper runs its queue on the first Polish event, then removes itself as a filter and deletes
 * itself.
 */
#include "platform/ui/WhenPolished.h"

#include <QEvent>
#include <QWidget>

#include <vector>

namespace ui {

namespace {

const char *const kName = "ui_polishActions";

class PolishActions : public QObject
{
public:
    explicit PolishActions(QWidget *widget) : QObject(widget)
    {
        setObjectName(QLatin1String(kName));
        widget->installEventFilter(this);
    }

    std::vector<std::function<void()>> actions;
    bool polishing = false; // the widget is being polished: what is registered now runs at once

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning false lets the Polish event go on to the widget once the actions have run.
        if (event->type() == QEvent::Polish && watched == parent()) {
            watched->removeEventFilter(this);
            polishing = true;
            // Because polishing is set first, an action that registers another for this widget
            // runs it at once rather than growing the vector being walked.
            for (std::size_t i = 0; i < actions.size(); ++i)
                actions[i]();
            actions.clear();
            delete this;
        }
        return false;
    }
};

} // namespace

void whenPolished(QWidget *widget, std::function<void()> action)
{
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        action();
        return;
    }
    auto *pending = static_cast<PolishActions *>(
        widget->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
    if (!pending)
        pending = new PolishActions(widget);
    if (pending->polishing)
        action();
    else
        pending->actions.push_back(std::move(action));
}

void sizeWhenPolished(QWidget *window, int width)
{
    // sized explicitly, though later: showing must not first fit it to its contents alone
    window->setAttribute(Qt::WA_Resized);
    // The height comes from sizeHint at polish time: width 600 with a hint of 420×300 gives
    // 600×300.
    whenPolished(window, [window, width] { window->resize(width, window->sizeHint().height()); });
}

} // namespace ui
