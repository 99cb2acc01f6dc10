#pragma once

#include <QObject>
#include <QRect>

class QWidget;

namespace ui {

// The width a window needs so that its title bar shows its whole title.
int titleWidth(const QWidget *window);

// Sizes and places window inside area (a screen's available geometry): at least as wide as its
// title needs, no larger than area, and entirely on it.
void fitIntoArea(QWidget *window, const QRect &area);

// Fits every window into the available area of its screen each time it is shown, so no screen
// opens wider or taller than a laptop's display or with its title cut. Install once on the
// application.
class WindowFit : public QObject
{
    Q_OBJECT
public:
    explicit WindowFit(QObject *parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace ui
