/*
 * A QTableView bound to a data::DatasetModel that keeps its current row in step with the dataset
 * both ways. rowSelected commits pending edits, posts an edited record and moves the model's row;
 * syncToDataset moves the selection to the model's row, and m_syncing stops each from feeding the
 * other. Clicking a heading sorts through the dataset's index field names, with m_ownIndex holding
 * the screen's own order to restore. Column widths come from the model's columns, headings and
 * content, except columns the user dragged. Enter or a double-click on a row clicks the chooseWith
 * button, and tool tips show cell text the cell cuts off.
 */
#include "platform/ui/Grid.h"

#include "platform/data/DatasetModel.h"
#include "platform/data/FieldLink.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PlainText.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

namespace ui {

Grid::Grid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setEditable(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    QHeaderView *header = horizontalHeader();
    // A header measured while its list is closed (no columns yet) would keep zero height.
    header->setMinimumHeight(fontMetrics().height() + 8);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->viewport()->installEventFilter(this);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &Grid::headingClicked);
    // sectionResized also fires for setColumnWidth from code. m_userResizing is true only between
    // a press and a release on the header viewport (see eventFilter), so only drags are recorded.
    connect(header, &QHeaderView::sectionResized, this, [this](int section) {
        if (m_userResizing)
            m_userSized.insert(section);
    });
    // A double-click chooses the row only when it does not start an edit in that cell, that is
    // when editing is off or the cell is not editable.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const bool editsHere = (editTriggers() & QAbstractItemView::DoubleClicked)
                               && (index.flags() & Qt::ItemIsEditable);
        if (m_choose && index.isValid() && !editsHere)
            m_choose->click();
    });
}

void Grid::setEditable(bool editable)
{
    // Editable: a double-click, the platform edit key or any typed key opens the editor.
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
}

void Grid::chooseWith(QAbstractButton *button)
{
    m_choose = button;
}

void Grid::setDatasetModel(data::DatasetModel *model)
{
    // The previous model's connections are dropped before the new model is bound. A null model
    // just empties the view.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_model = model;
    setModel(model);
    if (!model)
        return;
    // Model errors are shown as messages rather than thrown.
    model->setErrorHandler([](const QString &m) { showError(m); });
    m_connections << connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &Grid::rowSelected);
    m_connections << connect(model, &data::DatasetModel::currentRowChanged, this, [this] { syncToDataset(); });
    m_connections << connect(model, &QAbstractItemModel::modelReset, this, &Grid::modelReset);
    // Called at once so widths and selection apply to the new model.
    modelReset();
}

void Grid::modelReset()
{
    // a list closed (or opened anew) comes back in its own order
    if (m_sortColumn >= 0 && (!m_model->dataset() || !m_model->dataset()->active())) {
        // The screen's order is restored only when the dataset still holds the grid's index, so an
        // index the screen set meanwhile stays.
        if (m_model->dataset() && m_model->dataset()->indexFieldNames() == m_sortIndex)
            m_model->dataset()->setIndexFieldNames(m_ownIndex);
        m_sortColumn = -1;
        horizontalHeader()->setSortIndicatorShown(false);
    }
    applyColumnWidths();
    syncToDataset();
}

void Grid::applyColumnWidths()
{
    if (!m_model)
        return;
    const auto cols = m_model->effectiveColumns();
    QStringList fields;
    for (const auto &c : cols)
        fields << c.field;
    // User widths are kept by column position, so they hold only for the same field list: going
    // from [a, b] to [a, c] clears them all.
    if (fields != m_sizedFields) { // another column set: the user's widths were for the old one
        m_sizedFields = fields;
        m_userSized.clear();
    }
    for (int c = 0; c < cols.size(); ++c)
        if (!m_userSized.contains(c))
            setColumnWidth(c, std::max(cols[c].width, headingWidth(cols[c].header)));
    // Content is measured only when there are rows to measure.
    if (m_model->rowCount() > 0)
        fitColumnsToContent();
}

int Grid::headingWidth(const QString &heading) const
{
    QHeaderView *header = horizontalHeader();
    // measured bold, as some styles draw the heading of the current column
    QFont bold = header->font();
    bold.setBold(true);
    // Both header margins plus 12 pixels.
    const int padding = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 12;
    return QFontMetrics(bold).horizontalAdvance(heading) + padding;
}

void Grid::fitColumnsToContent()
{
    if (!m_model)
        return;
    const auto cols = m_model->effectiveColumns();
    for (int c = 0; c < cols.size() && c < m_model->columnCount(); ++c) {
        if (m_userSized.contains(c) || isColumnHidden(c))
            continue;
        // the heading's own text (the model's size hint for it is the designed width)
        const int heading = headingWidth(cols[c].header);
        const int content = std::max(sizeHintForColumn(c), heading);
        // The content fit is capped at contentWidthCap but never goes below the designed width:
        // designed 80 with a content fit of 60 gives 80.
        setColumnWidth(c, std::max(cols[c].width, std::min(content, contentWidthCap)));
    }
}

void Grid::headingClicked(int column)
{
    // Clicking the column already sorted ascending sorts it descending; any other click sorts
    // ascending, so repeated clicks alternate.
    const Qt::SortOrder order = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                             : Qt::AscendingOrder;
    // Sorting errors are shown, not thrown.
    runGuarded([&] { sortByColumn(column, order); });
}

void Grid::sortByColumn(int column, Qt::SortOrder order)
{
    data::Dataset *dataset = m_model ? m_model->dataset() : nullptr;
    // A grid with total rows never sorts.
    if (!dataset || m_model->hasTotalLabels())
        return; // total rows stand where their list put them
    const auto cols = m_model->effectiveColumns();
    const bool byColumn = column >= 0 && column < cols.size();
    // A column out of range (such as -1) means a return to the screen's own order, which is a
    // no-op while the grid has not sorted.
    if (!byColumn && m_sortColumn < 0)
        return;
    // The screen's order is captured when the grid starts sorting, or when something else has
    // changed the dataset's index since the grid's last sort.
    if (m_sortColumn < 0 || dataset->indexFieldNames() != m_sortIndex) // the screen's, unless the grid's
        m_ownIndex = dataset->indexFieldNames();
    // For example, field "Nume" sorted descending gives "Nume:D".
    const QString index = byColumn ? cols[column].field + (order == Qt::DescendingOrder ? QStringLiteral(":D") : QString())
                                   : m_ownIndex;
    // Pending box edits are written before the dataset reorders.
    data::FieldLink::commitPending(dataset);
    dataset->setIndexFieldNames(index);
    m_sortIndex = index;
    m_sortColumn = byColumn ? column : -1;
    m_sortOrder = order;
    horizontalHeader()->setSortIndicatorShown(m_sortColumn >= 0);
    if (m_sortColumn >= 0)
        horizontalHeader()->setSortIndicator(m_sortColumn, order);
    syncToDataset();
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
        // Keeps the current column, or uses 0 when there is none.
        const int col = std::max(0, currentIndex().column());
        const QModelIndex idx = m_model->index(row, col);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // following the dataset is a matter of rows: the columns in sight stay where the user left them
        const int left = horizontalScrollBar()->value();
        scrollTo(idx);
        horizontalScrollBar()->setValue(left);
    }
    m_syncing = false;
}

void Grid::rowSelected(const QModelIndex &current, const QModelIndex &)
{
    if (m_syncing || !m_model || !current.isValid())
        return;
    runGuarded([&] {
        data::Dataset *dataset = m_model->dataset();
        if (!data::FieldLink::commitPending(dataset)) // a refused box keeps the row
            return;
        int row = current.row();
        // the row left is written first: where an order moves it, the row the user went to is
        // the one that was shown there
        if (dataset && dataset->state() == data::DatasetState::Edit) {
            // recordAt before the post and rowOfRecord after it track the clicked record. Example:
            // with row 1 edited and row 3 clicked, if the post moves record 1 below, the clicked
            // record is now at row 2, and the model goes there.
            const int record = dataset->recordAt(row);
            dataset->post();
            row = dataset->rowOfRecord(record);
        }
        m_model->setCurrentRow(row);
    });
    // the dataset may have refused to move (a post failed): show where it is
    if (m_model->currentRow() != current.row())
        syncToDataset();
}

void Grid::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only outside editing and with a current row; otherwise Enter goes to normal handling, such
    // as committing an open editor.
    if (enter && m_choose && state() != QAbstractItemView::EditingState && currentIndex().isValid()) {
        event->accept(); // the dialog must not also take it for its default button
        m_choose->click();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Returns the text only when it is cut off: it is wider, plus a focus-frame margin on each side,
// than the style's text room, or it holds a line break. Otherwise it returns empty.
QString Grid::cutCellText(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.text = text;
    option.features |= QStyleOptionViewItem::HasDisplay;
    // the room the style leaves for the text in this cell
    const QRect room = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const bool fits = option.fontMetrics.horizontalAdvance(text) + 2 * margin <= room.width()
                      && !text.contains(QLatin1Char('\n'));
    return fits ? QString() : text;
}

bool Grid::viewportEvent(QEvent *event)
{
    // Every tool tip event on the cells is handled here and consumed, so the base view's tool tip
    // handling does not run.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = cutCellText(indexAt(help->pos()));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), plainToolTip(text), viewport(), visualRect(indexAt(help->pos())));
        return true;
    }
    return QTableView::viewportEvent(event);
}

bool Grid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_userResizing = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_userResizing = false;
    }
    return QTableView::eventFilter(watched, event);
}

// Sets the name, then the edit mode, then the model, so the model is bound to an already
// configured grid.
Grid *newGrid(QWidget *parent, const char *name, data::DatasetModel *model, bool editable)
{
    auto *grid = new Grid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setEditable(editable);
    grid->setDatasetModel(model);
    return grid;
}

} // namespace ui
