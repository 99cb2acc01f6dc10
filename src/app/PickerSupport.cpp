/*
 * Helpers shared by the picker dialogs: read-only queries on the company connection, grids kept in
 * step with a dataset's current row, a prefix filter string, and the OK/Cancel ending of a choice.
 */
#include "PickerSupport.h"

#include "u_dmCon.h"

#include "ui/Modal.h"

#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QTableView>

namespace picker {

void refreshOrOpen(data::Dataset &ds)
{
    if (ds.active())
        ds.refresh();
    else
        ds.open();
}

QString prefixFilter(const QString &column, const QString &typed)
{
    // Single quotes are doubled so the typed text stays inside the quoted literal. For example,
    // typing O'Ne for column partener gives partener = 'O''Ne*'.
    QString literal = typed;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    return column + QLatin1String(" = '") + literal + QLatin1String("*'");
}

data::Query *newQuery(QObject *parent, const char *name, const QString &sql)
{
    // dmCon must already exist, because it is dereferenced here without a check.
    auto *q = new data::Query(dmCon->conQiv, parent);
    q->setObjectName(QString::fromLatin1(name));
    q->setSQL(sql);
    q->setReadOnly(true);
    return q;
}

QTableView *newGrid(QWidget *parent, const char *name, data::DatasetModel *model, bool editable)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAlternatingRowColors(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    if (!editable)
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setModel(model);
    const auto columns = model->columns();
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].width > 0)
            grid->setColumnWidth(c, columns[c].width);

    // the user's click moves the dataset; the dataset's moves select the row
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [model](const QModelIndex &current, const QModelIndex &) {
                         // This row comparison breaks the loop between the two connections. Moving
                         // the dataset sets the grid's current index, which lands here with an
                         // equal row and stops.
                         if (current.isValid() && current.row() != model->currentRow()) {
                             try {
                                 model->setCurrentRow(current.row());
                             } catch (const std::exception &) {
                                 // a pending edit that cannot be posted keeps the row where it is
                             }
                         }
                     });
    QObject::connect(model, &data::DatasetModel::currentRowChanged, grid, [grid, model](int row) {
        // A row outside the model, such as a negative one, leaves the selection untouched.
        if (row < 0 || row >= model->rowCount())
            return;
        if (grid->selectionModel()->currentIndex().row() != row)
            grid->selectionModel()->setCurrentIndex(model->index(row, 0), QItemSelectionModel::ClearAndSelect |
                                                                              QItemSelectionModel::Rows);
    });
    return grid;
}

// True only when the dataset is open, has rows and stands on a record; a recNo of 0 or less counts
// as no current record.
bool hasRow(const data::Dataset &ds) { return ds.active() && !ds.isEmpty() && ds.recNo() > 0; }

void okOrCancel(QDialog *dlg, bool hasChoice, const std::function<void()> &handler)
{
    if (!hasChoice) {
        ui::closeWith(dlg, ui::mrCancel);
        return;
    }
    // A null handler is replaced by an empty one, so the dialog still closes with mrOk.
    ui::acceptWith(dlg, handler ? handler : [] {}, ui::mrOk);
}

QPushButton *newButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Turning autoDefault off stops a focused button from becoming the dialog's default button,
    // which the Enter key would otherwise press.
    b->setAutoDefault(false);
    return b;
}

} // namespace picker
