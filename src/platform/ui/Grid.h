#pragma once

#include <QTableView>

namespace data {
class DatasetModel;
}

namespace ui {

// A table over a DatasetModel: selecting a row moves the dataset's current row, and the
// dataset's current row is the selected row. Edit errors are shown as messages.
class Grid : public QTableView
{
    Q_OBJECT
public:
    explicit Grid(QWidget *parent = nullptr);

    void setDatasetModel(data::DatasetModel *model);
    data::DatasetModel *datasetModel() const { return m_model; }

    // Selects the dataset's current row.
    void syncToDataset();

private:
    void rowSelected(const QModelIndex &current, const QModelIndex &previous);
    void applyColumnWidths();

    data::DatasetModel *m_model = nullptr;
    bool m_syncing = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace ui
