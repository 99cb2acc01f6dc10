#include "platform/ui/Grid.h"
#include "forms/ListPicker.h"

#include "forms/FilterButton.h"
#include "forms/FormKit.h"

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

    m_list = picker::newQuery(this, setup.listName, setup.sql);
    if (setup.connection)
        m_list->setConnection(setup.connection);
    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(m_list, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns(setup.columns);
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);
    ButtonOK = picker::newButton(this, "ButtonOK", QStringLiteral("OK"));
    ButtonCancel = picker::newButton(this, "ButtonCancel", QStringLiteral("Cancel"));

    Grid1->chooseWith(ButtonOK);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Grid1, 1);
    lay->addLayout(picker::newOkCancelRow(this, ButtonOK, ButtonCancel));

    // the caller reads the current row; an empty list leaves nothing to read
    connect(ButtonOK, &QPushButton::clicked, this, [this] { picker::okOrCancel(this, picker::hasRow(*m_list)); });
}

void ListPicker::FormShow() { picker::refreshOrOpen(*m_list); }

FilteredListPicker::FilteredListPicker(const Setup &setup, const QString &filterCaption, QWidget *parent)
    : ListPicker(setup, parent), m_filterCaption(filterCaption)
{
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addLayout(picker::newFilterBox(this, ButtonFilter, LabelFilterF));
    static_cast<QBoxLayout *>(layout())->insertLayout(0, top);
    // the list stays first in the keyboard order (focus starts there), the filter before OK and Cancel
    setTabOrder(Grid1, ButtonFilter);
    setTabOrder(ButtonFilter, ButtonOK);

    connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));
}

void FilteredListPicker::ButtonFilterClick()
{
    showFilterDialog(m_filterCaption, ButtonFilter, LinkGridToDataSourceBindSourceDB1, LabelFilterF);
}
