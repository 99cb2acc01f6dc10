#pragma once

#include "forms/PickerDialog.h"

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include <QList>
#include <QString>

class QLabel;
class QPushButton;
namespace ui {
class Grid;
}

// A pick list whose caller reads the current row: one read-only query of its own in a grid,
// refreshed (or opened) at every showing, with OK and Cancel. OK on an empty list closes with
// Cancel, so the caller changes nothing. Each picker gives its names, statement and columns.
class ListPicker : public PickerDialog
{
    Q_OBJECT
public:
    ui::Grid *Grid1;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // Grid1 - the list

    // handlers
    void FormShow() override;

protected:
    struct Setup
    {
        const char *name; // the window's object name
        QString caption;
        const char *listName; // the query's object name
        QString sql;
        QList<data::DatasetModel::Column> columns;
        data::Connection *connection; // the list's database
    };
    ListPicker(const Setup &setup, QWidget *parent);

    data::Query *list() const { return m_list; }

private:
    data::Query *m_list;
};

// A ListPicker with a "Filter" button over the grid: the shared filter dialog on the list.
class FilteredListPicker : public ListPicker
{
    Q_OBJECT
public:
    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;

    // handlers
    void ButtonFilterClick();

protected:
    // filterCaption: the filter dialog's window title while it works on this list
    FilteredListPicker(const Setup &setup, const QString &filterCaption, QWidget *parent);

private:
    QString m_filterCaption;
};
