/*
 * Presents a Dataset as a Qt table model. Columns come from the set list or, when none is set,
 * from every dataset field, resolved to field indexes and types. Rows are the dataset's records
 * plus one trailing row while it inserts, and the current row reads from the edit buffer. Dataset
 * signals wired in connectDataset either reset the model or emit dataChanged for one row or cell,
 * and do nothing while the active switch is off. setData moves the dataset to the edited row,
 * converts the value through the Field and hands any thrown error to a handler. resetAll alone
 * recomputes resolved columns, insert-row flag and row count, so setters that change these end by
 * calling it.
 */
#include "platform/data/DatasetModel.h"

#include "platform/data/DataError.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/ErrorReport.h"

#include <QDebug>
#include <QFont>
#include <QSize>

namespace data {

DatasetModel::DatasetModel(Dataset *dataset, QObject *parent) : QAbstractTableModel(parent), m_dataset(dataset)
{
    connectDataset();
    resolveColumns();
    m_rowCount = 0;
    // With m_active true by default, this reset also emits currentRowChanged during construction.
    resetAll();
}

void DatasetModel::setDataset(Dataset *dataset)
{
    // A null dataset still passes through: connectDataset then only drops old connections, and
    // resetAll yields zero rows and, with no columns set, zero columns.
    if (dataset == m_dataset)
        return;
    m_dataset = dataset;
    connectDataset();
    resetAll();
}

void DatasetModel::connectDataset()
{
    // Old connections go first so a previous dataset can no longer reset or repaint this model.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (!m_dataset)
        return;
    m_connections << connect(m_dataset, &Dataset::structureChanged, this, [this] {
        if (m_active) // switched off, the grid follows nothing until switched on again
            resetAll();
    });
    m_connections << connect(m_dataset, &Dataset::rowChanged, this, [this](int row) {
        // A row outside the rows already announced to views is dropped, since index() would give
        // an invalid index for it.
        if (!m_active || row < 0 || row >= m_rowCount)
            return;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    m_connections << connect(m_dataset, &Dataset::stateChanged, this, [this](DatasetState) {
        if (!m_active)
            return;
        // Starting or ending an insert, or any change in record count, changes the row count, so
        // only a full reset keeps views consistent. With 10 records an insert shows 11 rows; after
        // a cancel m_insertRow is still true while insertRowShown() is false, so the model resets
        // to 10.
        if (insertRowShown() != m_insertRow || (m_dataset && m_dataset->recordCount() + (m_insertRow ? 1 : 0) != m_rowCount)) {
            resetAll();
            return;
        }
        // Otherwise only the current row changed (entering or leaving edit), so its cells are
        // repainted to show or drop the edit buffer.
        const int row = currentRow();
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    m_connections << connect(m_dataset, &Dataset::editValueChanged, this, [this](int field) {
        const int row = currentRow();
        if (!m_active || row < 0)
            return;
        // Several columns may show the same dataset field, so every matching column's cell on the
        // current row is refreshed.
        for (int c = 0; c < m_resolved.size(); ++c)
            if (m_resolved[c].field == field)
                emit dataChanged(index(row, c), index(row, c));
    });
    m_connections << connect(m_dataset, &Dataset::currentChanged, this, [this](int) {
        if (!m_active)
            return;
        // Moving away can end an insert, which removes the trailing row and needs a reset.
        if (insertRowShown() != m_insertRow) {
            resetAll();
            return;
        }
        emit currentRowChanged(currentRow());
    });
    // The model is emptied directly instead of through resetAll, so nothing here calls into the
    // dataset being destroyed.
    m_connections << connect(m_dataset, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_resolved.clear();
        m_rowCount = 0;
        m_insertRow = false;
        endResetModel();
    });
}

void DatasetModel::setColumns(const QList<Column> &columns)
{
    // An empty list brings back one column per dataset field.
    m_columns = columns;
    resetAll();
}

void DatasetModel::addColumn(const QString &field, const QString &header, const QString &format, bool readOnly)
{
    Column c;
    c.field = field;
    c.header = header;
    c.format = format;
    c.readOnly = readOnly;
    m_columns << c;
    resetAll();
}

QList<DatasetModel::Column> DatasetModel::effectiveColumns() const
{
    QList<Column> out;
    // Headers here are already filled in by resolveColumns.
    for (const Resolved &r : m_resolved)
        out << r.column;
    return out;
}

void DatasetModel::resolveColumns()
{
    m_resolved.clear();
    Dataset *ds = m_dataset;
    // No columns set: one column per field, named and labelled by the field itself.
    if (m_columns.isEmpty()) {
        if (!ds)
            return;
        for (int i = 0; i < ds->fieldCount(); ++i) {
            Resolved r;
            r.column.field = ds->field(i).name();
            r.column.header = ds->field(i).displayLabel();
            r.field = i;
            r.type = ds->field(i).type();
            m_resolved << r;
        }
        return;
    }
    for (const Column &c : m_columns) {
        Resolved r;
        r.column = c;
        if (ds) {
            // A name the dataset does not know leaves field at -1 and type String; such a column
            // shows empty cells and flags never makes it editable.
            if (Field *f = ds->findField(c.field)) {
                r.field = f->index();
                r.type = f->type();
                // An explicit header is passed to the dataset so its messages use the same
                // caption.
                if (r.column.header.isEmpty())
                    r.column.header = f->displayLabel();
                else // messages about the field name it by the heading the user reads
                    ds->offerDisplayLabel(c.field, c.header);
            }
        }
        // Last fallback, also used with no dataset: the field name as header.
        if (r.column.header.isEmpty())
            r.column.header = c.field;
        m_resolved << r;
    }
}

bool DatasetModel::insertRowShown() const
{
    // An inactive model never shows the insert row.
    return m_active && m_dataset && m_dataset->state() == DatasetState::Insert;
}

void DatasetModel::resetAll()
{
    beginResetModel();
    resolveColumns();
    m_insertRow = insertRowShown();
    // Zero rows when switched off, without dataset or while the dataset is closed.
    m_rowCount = (m_active && m_dataset && m_dataset->active()) ? m_dataset->recordCount() + (m_insertRow ? 1 : 0) : 0;
    endResetModel();
    // Sent after endResetModel so views can reselect the current row in the rebuilt model.
    if (m_active)
        emit currentRowChanged(currentRow());
}

void DatasetModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    resetAll();
}

int DatasetModel::currentRow() const
{
    if (!m_active || !m_dataset || !m_dataset->active())
        return -1;
    // The insert row is always the last model row.
    if (m_insertRow)
        return m_rowCount - 1;
    // recNo is 1-based: recNo 1 is row 0. With 5 rows, recNo 7 gives 6 and then -1; recNo 0 gives
    // -1.
    const int row = m_dataset->recNo() - 1;
    return row < m_rowCount ? row : -1;
}

void DatasetModel::setCurrentRow(int row)
{
    if (!m_dataset || !m_active || row < 0 || row >= m_rowCount || row == currentRow())
        return;
    if (m_insertRow && row == m_rowCount - 1)
        return;
    // Converts back to the 1-based record number; whatever setRecNo throws reaches the caller,
    // which setData catches.
    m_dataset->setRecNo(row + 1);
}

int DatasetModel::fieldIndex(int column) const
{
    return column >= 0 && column < m_resolved.size() ? m_resolved[column].field : -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rowCount; }

int DatasetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_resolved.size()); }

QVariant DatasetModel::cellValue(int row, int field) const
{
    // Also covers the -1 of columns whose field was not found.
    if (!m_dataset || field < 0 || field >= m_dataset->fieldCount())
        return {};
    // the row being edited or inserted shows the edit buffer
    if (row == currentRow() && m_dataset->isEditing())
        return m_dataset->currentValue(field);
    return m_dataset->valueAt(row, field);
}

void DatasetModel::setTotalLabel(std::function<QString(const Dataset &, int)> label)
{
    m_totalLabel = std::move(label);
    resetAll();
}

QString DatasetModel::totalLabel(int row) const
{
    // The insert row is never a total row; for other rows the callback gets the model row, which
    // is also the dataset row index.
    if (!m_totalLabel || !m_dataset || row < 0 || row >= m_rowCount || (m_insertRow && row == m_rowCount - 1))
        return {};
    return m_totalLabel(*m_dataset, row);
}

QString DatasetModel::displayText(int row, int column) const
{
    const Resolved &r = m_resolved[column];
    // Boolean cells show a check box, so their text is empty; they count as empty cells when a
    // total label is placed.
    if (r.type == FieldType::Boolean)
        return {};
    return formatValue(cellValue(row, r.field), r.type, r.column.format);
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_resolved.size())
        return {};
    const Resolved &r = m_resolved[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = displayText(index.row(), index.column());
        if (text.isEmpty() && m_totalLabel) {
            // a total row names itself in its first empty cell
            const QString label = totalLabel(index.row());
            if (!label.isEmpty()) {
                // The label goes to the first column whose text is empty. With cells "", "", "500"
                // it lands in column 0, and columns 1 and 2 show their own text.
                int first = 0;
                while (first < m_resolved.size() && !displayText(index.row(), first).isEmpty())
                    ++first;
                if (first == index.column())
                    return label;
            }
        }
        return text;
    }
    case Qt::FontRole: {
        // Every cell of a total row is bold, not only the labelled one.
        if (!m_totalLabel || totalLabel(index.row()).isEmpty())
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::EditRole: {
        const QVariant v = cellValue(index.row(), r.field);
        if (r.type == FieldType::Boolean)
            return v;
        // The editor starts from the same formatted text the cell shows, so setData can read it
        // back through parseDisplayText with the same format.
        return formatValue(v, r.type, r.column.format);
    }
    case Qt::CheckStateRole: {
        if (r.type != FieldType::Boolean)
            return {};
        const QVariant v = cellValue(index.row(), r.field);
        // A null Boolean shows as partially checked.
        if (!v.isValid() || v.isNull())
            return Qt::PartiallyChecked;
        return v.toBool() ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        switch (r.type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::Numeric:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case FieldType::Boolean:
            return int(Qt::AlignCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_resolved.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_resolved[section].column.header;
        if (role == Qt::SizeHintRole && m_resolved[section].column.width > 0)
            return QSize(m_resolved[section].column.width, 0);
        return {};
    }
    // Rows are numbered from 1, the insert row included.
    if (role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= m_resolved.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const Resolved &r = m_resolved[index.column()];
    // A cell is editable only if model, column, dataset and field all allow writing and the field
    // resolved to an index; calculated fields never are.
    bool editable = !m_readOnly && !r.column.readOnly && r.field >= 0 && m_dataset && !m_dataset->readOnly();
    if (editable) {
        const Field &fld = m_dataset->field(r.field);
        editable = !fld.readOnly() && !fld.calculated();
    }
    if (editable)
        f |= r.type == FieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Reuses flags so setData refuses exactly what the view would not offer.
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const Resolved &r = m_resolved[index.column()];
    QVariant v;
    if (role == Qt::CheckStateRole) {
        if (r.type != FieldType::Boolean)
            return false;
        // Any state other than Checked, including PartiallyChecked, writes false.
        v = value.toInt() == Qt::Checked;
    } else if (role == Qt::EditRole) {
        // Text is read with the column's format; values of other types pass unchanged to the
        // field's conversion.
        v = value.typeId() == QMetaType::QString ? parseDisplayText(value.toString(), r.type, r.column.format) : value;
    } else {
        return false;
    }
    try {
        setCurrentRow(index.row());
        // The move can be refused silently (inactive model, row out of range), so the write only
        // goes ahead once the dataset stands on that row.
        if (currentRow() != index.row())
            return false;
        Field &f = m_dataset->field(r.field);
        // Converting first compares the old value with the new one in the field's own type.
        const QVariant coerced = f.valueToWrite(v);
        const QVariant old = cellValue(index.row(), r.field);
        // leaving a cell without changing it must not put the row into edit state
        if (!m_dataset->isEditing() && old.isNull() == coerced.isNull() && (old.isNull() || old == coerced))
            return true;
        m_dataset->edit();
        // setValue converts the value once more before storing it in the edit buffer.
        f.setValue(coerced);
        return true;
    } catch (const InvalidValueError &e) {
        // the cell keeps the field's value; the message quotes what was typed
        const QString typed = value.typeId() == QMetaType::QString ? value.toString() : e.text();
        reportError(InvalidValueError::messageFor(typed, r.column.header, e.reason()));
        return false;
    } catch (const std::exception &e) {
        // Other errors give a DataError's own message when they are one, otherwise the standard
        // what() text.
        const auto *de = dynamic_cast<const DataError *>(&e);
        reportError(de ? de->message() : QString::fromUtf8(e.what()));
        return false;
    }
}

void DatasetModel::reportError(const QString &message) const
{
    // A model-level handler takes precedence over the process-wide one.
    if (m_errorHandler)
        m_errorHandler(message);
    else
        reportUserError(message);
}

} // namespace data
