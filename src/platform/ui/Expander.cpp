/*
 * A collapsible section: a checkable header tool button above a content widget. Clicks on the
 * header and calls from code both go through setExpanded, which keeps the arrow, the content's
 * visibility and m_expanded in step and signals only on a change. The section starts expanded.
 */
#include "platform/ui/Expander.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

Expander::Expander(const QString &title, QWidget *parent)
    : QWidget(parent), m_header(new QToolButton(this)), m_content(new QWidget(this))
{
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_header->setObjectName(QStringLiteral("expanderHeader"));
    m_header->setText(title);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setCheckable(true);
    m_header->setChecked(true);
    m_header->setAutoRaise(true);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lay->addWidget(m_header);
    lay->addWidget(m_content, 1);
    // clicked carries the check state the button has already taken on.
    connect(m_header, &QToolButton::clicked, this, [this](bool checked) { setExpanded(checked); });
}

QString Expander::title() const { return m_header->text(); }

void Expander::setTitle(const QString &title) { m_header->setText(title); }

void Expander::setExpanded(bool expanded)
{
    // The check state is set even when nothing changes, so the button always agrees with a call
    // from code. The early return prevents a duplicate signal.
    m_header->setChecked(expanded);
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(expanded);
    emit expandedChanged(expanded);
}

} // namespace ui
