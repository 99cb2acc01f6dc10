/*
 * A QLayout that owns its items in m_items, in insertion order. setGeometry places the items
 * through arrange, and heightForWidth measures with the same routine, so the height reported for a
 * width matches the placement. Empty items, such as hidden widgets, are skipped in every size
 * computation.
 */
#include "platform/ui/FlowLayout.h"

#include <QWidget>

namespace ui {

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    // takeAt removes each item from the list until it returns null; the layout owns its items, so
    // it deletes them.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    // An index out of range returns null, which also ends the destructor's loop.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

// The largest single item's size, so the layout can shrink to one item per row.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // one row
    int width = 0, height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width ? spacing() : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x(), y = area.y(), rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // A hint wider than the area is cut to its width, so one item never overflows.
        const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // Wraps only when the row already holds an item. Example: area 0 to 99, spacing 4, items
        // 60 wide: the first goes at 0, x becomes 64, and 64+60 > 100 sends the second to the next
        // row.
        if (x > area.x() && x + hint.width() > area.right() + 1) { // wrap
            x = area.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spacing();
        rowHeight = std::max(rowHeight, hint.height());
    }
    const QMargins m = contentsMargins();
    // The bottom of the last row relative to rect's top, plus the bottom margin; the top margin is
    // included because area starts below it.
    return y + rowHeight - rect.y() + m.bottom();
}

} // namespace ui
