#include "Grid.h"

#include "Messages.h"
#include "data/DatasetModel.h"
#include "data/FieldLink.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace ui {

Grid::Grid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // A header measured while its list is closed (no columns yet) would keep zero height.
    horizontalHeader()->setMinimumHeight(fontMetrics().height() + 8);
}

void Grid::setDatasetModel(data::DatasetModel *model)
{
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_model = model;
    setModel(model);
    if (!model)
        return;
    model->setErrorHandler([](const QString &m) { showError(m); });
    m_connections << connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Grid::rowSelected);
    m_connections << connect(model, &data::DatasetModel::currentRowChanged, this, [this] { syncToDataset(); });
    m_connections << connect(model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        syncToDataset();
    });
    applyColumnWidths();
    syncToDataset();
}

void Grid::applyColumnWidths()
{
    if (!m_model)
        return;
    const auto cols = m_model->effectiveColumns();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].width > 0)
            setColumnWidth(c, cols[c].width);
}

void Grid::syncToDataset()
{
    if (!m_model || m_syncing)
        return;
    m_syncing = true;
    const int row = m_model->currentRow();
    if (row < 0) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        const int col = std::max(0, currentIndex().column());
        const QModelIndex idx = m_model->index(row, col);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    }
    m_syncing = false;
}

void Grid::rowSelected(const QModelIndex &current, const QModelIndex &)
{
    if (m_syncing || !m_model || !current.isValid())
        return;
    runGuarded([&] {
        data::FieldLink::commitPending(m_model->dataset());
        m_model->setCurrentRow(current.row());
    });
    // the dataset may have refused to move (a post failed): show where it is
    if (m_model->currentRow() != current.row())
        syncToDataset();
}

} // namespace ui
