#pragma once

#include "platform/data/Dataset.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Navigator.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace data {
class FieldLink;
}

// What the six document editors share. An editor has no dataset of its own: its controls are
// linked to the current row of a dataset its browser shows too, so the browser's grid and the
// editor show the same row and move together. Lookups copy a picker's choice into the row and
// leave it in edit state; nothing is posted except through the navigator. Closing hides the
// form, and is refused while the row is being edited.
class DocEditorForm : public QWidget
{
    Q_OBJECT
public:
    DocEditorForm(const char *objectName, const QString &caption, data::Dataset *dataset, QWidget *parent = nullptr);

    static const QString msgComitSauCancel; // "Apasati tasta comit sau cancel!"

    data::Dataset *dataset() const { return m_dataset; }

    QLabel *LabelTitlu;              // the editor's caption ("Comanda", "Poz Aviz", ...)
    ui::Navigator *BindNavigator1;   // first ... refresh on the shared dataset

    // Refuses to close while the row is being edited or inserted.
    void FormClose();

    // The link of a bound control (null when the control has none).
    data::FieldLink *linkOf(QWidget *control) const { return m_links.value(control); }

protected:
    void closeEvent(QCloseEvent *event) override;

    // ---- building
    QLineEdit *newEdit(const char *name, const char *field, bool readOnly = false);
    // A date editor; readOnly for the dates the document list never writes.
    ui::DateEdit *newDate(const char *name, const char *field, bool readOnly = false);
    // The ellipsis button inside an edit: opens its picker.
    QAction *addLookup(QLineEdit *edit, const char *name, std::function<void()> handler);
    // The clear button inside an edit: handler first (it moves the focus), then the edit and
    // its field are emptied through the link.
    QAction *addClear(QLineEdit *edit, const char *name, std::function<void()> handler);
    // A separate button beside a date editor.
    QToolButton *newDateClear(const char *name, std::function<void()> handler);
    // An empty cell as wide as a date-clear button, so that date editors without one line up.
    QWidget *datePad();
    // A group box with a two-column grid of captioned controls.
    QGroupBox *newGroup(const QString &title, QGridLayout **grid);
    // Adds "caption [control][extra]" at row, pair column col (0 or 1) of grid.
    static void addRow(QGridLayout *grid, int row, int col, const QString &caption, QWidget *control,
                       QWidget *extra = nullptr);

public:
    // ---- actions (the lookups of the picker screens work through these)
    // Shows picker modally; onOk runs only when it closed with OK.
    static void lookup(QDialog *picker, const std::function<void()> &onOk);
    // The usual lookup: on OK, value() (what the picker chose) goes into field, the row left in
    // edit state, and into display when there is one (a linked edit shows it by itself).
    void pickInto(QDialog *picker, const std::function<QString()> &value, const QString &field,
                  QLineEdit *display = nullptr);
    // Edit state for the shared row (no-op while editing or inserting).
    void startEdit();
    void setField(const QString &field, const QVariant &value);
    QVariant fieldValue(const QString &field) const;
    // A date-clear button: focus to the editor, edit state, the field becomes null.
    void clearDate(ui::DateEdit *edit, const QString &field);

protected:
    // The caption and the navigator in a row, as every editor opens.
    QHBoxLayout *newTitleBar();

private:
    QPointer<data::Dataset> m_dataset;
    QHash<QWidget *, data::FieldLink *> m_links;
};

// The three line editors: the controls they all have.
class DocLineEditor : public DocEditorForm
{
    Q_OBJECT
public:
    DocLineEditor(const char *objectName, const QString &caption, data::Dataset *dataset, bool umEditable,
                  QWidget *parent = nullptr);

    QLineEdit *EditDataDoc, *EditTipDoc, *EditNrDoc, *EditScv, *EditArticol, *EditCant, *EditPret, *EditUM,
        *EditProcTVA, *EditCodArt;

protected:
    // Lays out the line's controls; extra rows (caption, control) follow them.
    void arrange(const QList<QPair<QString, QWidget *>> &extra = {});
};
