/*
 * A row of tool buttons that moves through, edits and refreshes a data::Dataset. Each button's
 * enabled state is recomputed from the dataset's state whenever it emits stateChanged,
 * currentChanged or structureChanged. A click is checked against that same rule, runs guarded, and
 * emits clicked only when the action finished.
 */
#include "platform/ui/Navigator.h"

#include "platform/data/Dataset.h"
#include "platform/data/FieldLink.h"
#include "platform/ui/Messages.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace ui {

QList<Navigator::Button> Navigator::allButtons()
{
    return {First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh};
}

Navigator::Navigator(QWidget *parent) : Navigator(nullptr, parent) {}

Navigator::Navigator(data::Dataset *dataset, QWidget *parent) : QWidget(parent)
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    struct Spec
    {
        const char *name, *text, *hint;
    };
    // Rows are read as specs[b], indexed by a Button's value, so their order must match the Button
    // values that allButtons() lists.
    static const Spec specs[] = {
        {"First", "|<", "First record"}, {"Prior", "<", "Prior record"}, {"Next", ">", "Next record"},
        {"Last", ">|", "Last record"},   {"Insert", "+", "Insert record"}, {"Delete", "-", "Delete record"},
        {"Edit", "\u270E", "Edit record"}, {"Post", "\u2713", "Post edit"}, {"Cancel", "\u2717", "Cancel edit"},
        {"Refresh", "\u27F3", "Refresh data"},
    };
    for (Button b : allButtons()) {
        auto *btn = new QToolButton(this);
        btn->setObjectName(QString::fromLatin1(specs[b].name));
        btn->setText(QString::fromUtf8(specs[b].text));
        btn->setToolTip(QString::fromLatin1(specs[b].hint));
        btn->setAutoRaise(true);
        btn->setFocusPolicy(Qt::NoFocus);
        lay->addWidget(btn);
        connect(btn, &QToolButton::clicked, this, [this, b] { click(b); });
        m_buttons[b] = btn;
    }
    lay->addStretch(1);
    m_visible = allButtons();
    setDataset(dataset);
}

void Navigator::setDataset(data::Dataset *dataset)
{
    // Drops the old dataset's connections so its signals no longer update these buttons; called
    // with nullptr, every button is disabled.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    if (dataset) {
        m_connections << connect(dataset, &data::Dataset::stateChanged, this, &Navigator::updateButtons);
        m_connections << connect(dataset, &data::Dataset::currentChanged, this, &Navigator::updateButtons);
        m_connections << connect(dataset, &data::Dataset::structureChanged, this, &Navigator::updateButtons);
    }
    updateButtons();
}

void Navigator::setVisibleButtons(const QList<Button> &buttons)
{
    m_visible = buttons;
    for (Button b : allButtons())
        m_buttons[b]->setVisible(buttons.contains(b));
}

bool Navigator::isButtonEnabled(Button b) const
{
    data::Dataset *ds = m_dataset;
    if (!ds || !ds->active())
        return false;
    const bool editing = ds->isEditing();
    const bool canModify = !ds->readOnly();
    const int rec = ds->recNo(), count = ds->recordCount();
    switch (b) {
    case First:
    case Prior:
        // With rec 1 of 3, First and Prior are off while Next and Last are on; with rec equal to
        // count, only the first two are on.
        return rec > 1;
    case Next:
    case Last:
        return rec > 0 && rec < count;
    case Insert:
        return canModify;
    case Delete:
        // In Insert state the new row may not be counted yet, so Delete stays on even when count
        // is 0.
        return canModify && (count > 0 || ds->state() == data::DatasetState::Insert);
    case Edit:
        return canModify && !editing;
    case Post:
    case Cancel:
        return canModify && editing;
    case Refresh:
        // also after a post refused because another user changed the row: shows their values
        return !editing || ds->postRefused();
    }
    return false;
}

void Navigator::updateButtons()
{
    for (Button b : allButtons())
        m_buttons[b]->setEnabled(isButtonEnabled(b));
}

bool Navigator::click(Button b)
{
    if (!isButtonEnabled(b))
        return false;
    bool done = false;
    // ok needs both no exception and act's true, so a refused confirm or commit emits nothing;
    // updateButtons runs either way because a failed action may still have changed the dataset's
    // state.
    const bool ok = runGuarded([&] { done = act(b); }) && done;
    updateButtons();
    if (ok)
        emit clicked(b);
    return ok;
}

bool Navigator::act(Button b)
{
    data::Dataset *ds = m_dataset;
    // Pending text in linked editors is written to the row before any action except Cancel, which
    // discards it instead; a refused commit stops the action.
    if (b != Cancel && !data::FieldLink::commitPending(ds))
        return false; // the link has shown why

    switch (b) {
    case First: ds->first(); break;
    case Prior: ds->prior(); break;
    case Next: ds->next(); break;
    case Last: ds->last(); break;
    case Insert: ds->insert(); break;
    case Delete:
        if (!confirm(QStringLiteral("Delete record?")))
            return false;
        ds->remove();
        break;
    case Edit: ds->edit(); break;
    case Post: ds->post(); break;
    case Cancel:
        data::FieldLink::dropPending(ds); // a refused text left in a box goes too
        ds->cancel();
        break;
    case Refresh: ds->refresh(); break;
    }
    return true;
}

} // namespace ui
