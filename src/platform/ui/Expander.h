#pragma once

#include <QWidget>

class QToolButton;

namespace ui {

// A collapsible section: a header button and a content area shown only while expanded.
// Put the section's widgets into contentWidget().
class Expander : public QWidget
{
    Q_OBJECT
public:
    explicit Expander(const QString &title = {}, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!m_expanded); }

    QWidget *contentWidget() const { return m_content; }
    QToolButton *headerButton() const { return m_header; }

signals:
    void expandedChanged(bool expanded);

private:
    QToolButton *m_header;
    QWidget *m_content;
    bool m_expanded = true;
};

} // namespace ui
