/*
 * Builds a pick list from a Setup: a query on the given connection and statement, a read-only
 * model over it with the given columns, a grid on the model, and an OK and Cancel row. FormShow,
 * which PickerDialog calls at each showing, refreshes or opens the query, so every use sees
 * current rows. FilteredListPicker puts a filter box above the grid and sends its button to the
 * shared filter dialog, together with its own button, model and label. With those, the dialog
 * remembers this picker's filter and shows it.
 */
#include "forms/ListPicker.h"

#include "forms/FilterButton.h"
#include "forms/FormKit.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ListPicker::ListPicker(const Setup &setup, QWidget *parent) : PickerDialog(parent)
{
    setObjectName(QString::fromLatin1(setup.name));
    setWindowTitle(setup.caption);
    resize(760, 480);

    // The query is a child of the dialog and lives as long as the picker.
    m_list = new data::Query(setup.connection, this);
    m_list->setObjectName(QString::fromLatin1(setup.listName));
    m_list->setSQL(setup.sql);
    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(m_list, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns(setup.columns);
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);
    ButtonOK = forms::newButton(this, "ButtonOK", QStringLiteral("OK"));
    ButtonCancel = forms::newButton(this, "ButtonCancel", QStringLiteral("Cancel"));

    Grid1->chooseWith(ButtonOK);

    auto *lay = new QVBoxLayout(this);
    // The stretch of 1 gives the grid all the height the window gains.
    lay->addWidget(Grid1, 1);
    lay->addLayout(forms::newOkCancelRow(this, ButtonOK, ButtonCancel));

    // the caller reads the current row; an empty list leaves nothing to read
    connect(ButtonOK, &QPushButton::clicked, this, [this] { forms::okOrCancel(this, forms::hasRow(*m_list)); });
}

void ListPicker::FormShow() { forms::refreshOrOpen(*m_list); }

FilteredListPicker::FilteredListPicker(const Setup &setup, const QString &filterCaption, QWidget *parent)
    : ListPicker(setup, parent), m_filterCaption(filterCaption)
{
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addLayout(forms::newFilterBox(this, ButtonFilter, LabelFilterF));
    // The layout is the QVBoxLayout set up by ListPicker's constructor, so the cast holds. Index 0
    // puts the filter row above the grid.
    static_cast<QBoxLayout *>(layout())->insertLayout(0, top);
    // the list stays first in the keyboard order (focus starts there), the filter before OK and Cancel
    setTabOrder(Grid1, ButtonFilter);
    setTabOrder(ButtonFilter, ButtonOK);

    connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));
}

void FilteredListPicker::ButtonFilterClick()
{
    // The filter dialog keys what it remembers on ButtonFilter's object path, and writes the
    // filter text into LabelFilterF.
    showFilterDialog(m_filterCaption, ButtonFilter, LinkGridToDataSourceBindSourceDB1, LabelFilterF);
}
