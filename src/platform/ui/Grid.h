#pragma once

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTableView>

class QAbstractButton;

namespace data {
class DatasetModel;
}

namespace ui {

// A table over a DatasetModel, the one kind of grid the screens use: selecting a row moves the
// dataset's current row, and the dataset's current row is the selected row. Edit errors are
// shown as messages. Its heading row is always a line high, also when the grid was laid out
// while its list was still closed. Each time its list (re)opens with rows, the columns grow
// to their content, up to contentWidthCap, never below the width the screen gave them; a
// column the user resized keeps the user's width. Its headings show whole before the list
// opens (the columns are sized to their heading text), and a cell whose text is cut shows
// the whole text as its tooltip. A click on a heading orders the rows by that column (its
// dataset's index), a second click on it the other way round; the order is the grid's until its
// list closes, when the dataset's own order comes back. A grid of total rows keeps its order.
// Moving off an edited row writes it first; the row moved to is the one shown there before the
// order placed the written row elsewhere.
class Grid : public QTableView
{
    Q_OBJECT
public:
    static constexpr int contentWidthCap = 320;

    // Editable cells (double-click, F2 or typing) until setEditable(false).
    explicit Grid(QWidget *parent = nullptr);

    void setDatasetModel(data::DatasetModel *model);
    data::DatasetModel *datasetModel() const { return m_model; }

    void setEditable(bool editable);

    // Enter or a double-click on a row presses button, as a picker's Select or OK (a
    // double-click on a cell that can be edited edits it instead).
    void chooseWith(QAbstractButton *button);

    // Selects the dataset's current row.
    void syncToDataset();

    // The columns as the screen sized them, each grown to its content up to the cap.
    void fitColumnsToContent();

    // Orders the rows by the model column `column` (ascending or descending), as a click on its
    // heading does; -1 gives back the dataset's own order.
    void sortByColumn(int column, Qt::SortOrder order);
    // The column the rows are ordered by (-1: the dataset's own order).
    int sortColumn() const { return m_sortColumn; }

    // The tooltip of a cell: its whole text when the column is too narrow to show it, else
    // nothing.
    QString cutCellText(const QModelIndex &index) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rowSelected(const QModelIndex &current, const QModelIndex &previous);
    void modelReset();
    void applyColumnWidths();
    void headingClicked(int column);
    // The width that shows a heading's text whole.
    int headingWidth(const QString &heading) const;

    data::DatasetModel *m_model = nullptr;
    bool m_syncing = false;
    QList<QMetaObject::Connection> m_connections;
    QPointer<QAbstractButton> m_choose;
    // columns resized by the user's mouse since the column set last changed
    QSet<int> m_userSized;
    QStringList m_sizedFields;
    bool m_userResizing = false;
    // the order a heading's click gave: the column, the index it set on the dataset, and the
    // dataset's own index it replaced
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_sortIndex, m_ownIndex;
};

// The one way screens make a grid: named, over model, read-only unless editable.
Grid *newGrid(QWidget *parent, const char *name, data::DatasetModel *model, bool editable = false);

} // namespace ui
