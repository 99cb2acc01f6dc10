#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/MemTable.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The grid filter dialog: one non-modal window for every filter button. It filters the
// dataset behind the caller's grid by one column and remembers, per caller, the column, the
// typed text and the filter for the life of the process.
//
// Callers go through showFilterDialog() (FilterButton.h), which sets b, lk and LabelFilter and
// shows the dialog; the dialog re-reads them whenever it becomes the active window.
class TmFilterDs : public QDialog
{
    Q_OBJECT
public:
    explicit TmFilterDs(QWidget *parent = nullptr);

    // Set by the caller.
    QWidget *b = nullptr;                // the caller's filter button
    data::DatasetModel *lk = nullptr;    // the caller's grid link
    QLabel *LabelFilter = nullptr;       // the caller's filter label (LabelFilter1 when null)

    QGroupBox *GroupBoxFilter;           // "Filter by": enabled while the dataset is open
    QComboBox *ComboBoxFilter;           // columns of the caller's grid
    QLineEdit *EditFilter;
    QPushButton *ButtonTrue;
    QPushButton *ButtonFalse;
    QPushButton *ButtonIsNull;
    QPushButton *ButtonIsNotNull;
    QPushButton *ButtonFilterClear;
    QDateEdit *DateEditFilter;
    QLabel *LabelFilter1;
    data::MemTable *FDMemTable1;         // lant, edit_filter, index_camp, filtru: one row per caller

    // The caller key: the button's name followed by its parents' names up to its window.
    static QString callerKey(const QWidget *button);

    // Handlers. The text, column and date handlers run for the user's changes only; what the
    // dialog itself puts into those editors never touches the filter.
    void FormActivate();
    void FormDeactivate();
    void ComboBoxFilterChange();
    void EditFilterChangeTracking();
    void ButtonTrueClick();
    void ButtonFalseClick();
    void ButtonIsNullClick();
    void ButtonIsNotNullClick();
    void ButtonFilterClearClick();
    void DateEditFilterClosePicker();

    data::Dataset *dataset() const { return ds; }
    QString currentKey() const { return oldLant; }

protected:
    void changeEvent(QEvent *event) override;

private:
    enum class Editor { Text, Boolean, Date };
    Editor editorFor(int columnIndex) const;
    void showEditor(Editor editor);
    // Shows the editor of the chosen column; a date column's picker takes the current row's value.
    void switchEditor(int columnIndex);
    QString chosenColumn() const;
    data::Dataset &requireDataset() const;
    void applyFilter(const QString &expression);
    void removeFilter();
    void showInLabels(const QString &expression, bool callerToo);
    QLabel *callerLabel() const;
    bool findMemoryRow(const QString &key);
    void watchDataset(data::Dataset *dataset);

    QString newLant;
    QString oldLant;
    QPointer<data::Dataset> ds;
    QMetaObject::Connection m_dsWatch;
    int m_programmatic = 0; // > 0 while the dialog itself changes its editors
};

// The text of an empty filter.
inline QString noFilteringText() { return QStringLiteral("No filtering..."); }

extern TmFilterDs *mFilterDs;
