/*
 * Keeps windows on screen. titleWidth estimates the width a title needs, and fitIntoArea shrinks
 * and moves a window into a rectangle. WindowFit, as an application-wide event filter, calls
 * fitIntoArea on each window as show() shows it.
 */
#include "platform/ui/WindowFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace ui {

namespace {
// What a title bar takes besides the text: icon, buttons, margins.
constexpr int kTitleBarAllowance = 140;
} // namespace

int titleWidth(const QWidget *window)
{
    if (window->windowTitle().isEmpty())
        return 0;
    // A title 300 px wide needs 440 px.
    return window->fontMetrics().horizontalAdvance(window->windowTitle()) + kTitleBarAllowance;
}

void fitIntoArea(QWidget *window, const QRect &area)
{
    if (area.isEmpty())
        return;
    // the frame the window system adds (zero before the first showing: allow for a title bar)
    QSize frame = window->frameGeometry().size() - window->geometry().size();
    if (frame.isEmpty())
        frame = QSize(0, window->fontMetrics().height() + 12);
    const QSize room = area.size() - frame;
    QSize size = window->size();
    size.setWidth(std::max(size.width(), std::min(titleWidth(window), room.width())));
    // The minimum size is applied last, so it wins over the room: a window whose minimum exceeds
    // the area stays larger than it.
    size = size.boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    QPoint pos = window->pos();
    // When the window is wider than the area, the upper bound is raised to area.left(). This keeps
    // std::clamp's range valid and pins the window to the left edge. For example, area x 0..1365,
    // width 1000 and frame 0 give x in 0..366.
    pos.setX(std::clamp(pos.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width() - frame.width())));
    pos.setY(std::clamp(pos.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height() - frame.height())));
    if (pos != window->pos())
        window->move(pos);
}

bool WindowFit::eventFilter(QObject *watched, QEvent *event)
{
    // Only non-spontaneous Show events, the ones show() sends itself, are handled; show events
    // from the window system are skipped.
    if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
            && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            if (QScreen *screen = w->screen())
                fitIntoArea(w, screen->availableGeometry());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ui
