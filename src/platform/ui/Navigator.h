#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace data {
class Dataset;
}

namespace ui {

// A bar of buttons over a dataset. Buttons are enabled by the dataset's state and position;
// "Delete" asks "Delete record?" (default No). Errors of the dataset are shown as messages.
// Before acting, the pending changes of the dataset's field links are written.
class Navigator : public QWidget
{
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static QList<Button> allButtons();

    explicit Navigator(QWidget *parent = nullptr);
    explicit Navigator(data::Dataset *dataset, QWidget *parent = nullptr);

    data::Dataset *dataset() const { return m_dataset; }
    void setDataset(data::Dataset *dataset);

    // Which buttons are shown (default: all).
    void setVisibleButtons(const QList<Button> &buttons);
    QList<Button> visibleButtons() const { return m_visible; }

    QToolButton *button(Button b) const { return m_buttons[b]; }
    bool isButtonEnabled(Button b) const;
    // What a click does (guarded: an error is shown, not thrown). False when it failed or was refused.
    bool click(Button b);

    void updateButtons();

signals:
    // After a button's action completed without error.
    void clicked(ui::Navigator::Button button);

private:
    bool act(Button b);

    QPointer<data::Dataset> m_dataset;
    QToolButton *m_buttons[10] = {};
    QList<Button> m_visible;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace ui
