/*
 * Builds the document editor windows. DocEditorForm makes the caption and a navigator over a
 * dataset it does not own, then line edits and date editors, each linked to one field of that
 * dataset's current row; each link is kept in m_links so linkOf, and through it the clear buttons,
 * can reach it. Lookups show a picker modally and, on OK, put the row into edit state and write
 * the chosen value into a field. Closing first commits what is still being typed, then FormClose
 * refuses while the row is being edited. DocLineEditor makes its ten line controls in its
 * constructor, and arrange lays out those same pointers, so it needs them already made.
 */
#include "forms/DocEditorBase.h"

#include "forms/Keyboard.h"

#include "forms/FormKit.h"

#include "platform/data/FieldLink.h"
#include "platform/ui/Bindings.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/ui/WhenPolished.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

const QString DocEditorForm::msgComitSauCancel = QStringLiteral("Apasati tasta comit sau cancel!");

// ==================================================================== DocEditorForm

DocEditorForm::DocEditorForm(const char *objectName, const QString &caption, data::Dataset *dataset, QWidget *parent)
    : QWidget(parent, Qt::Window), m_dataset(dataset)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);

    LabelTitlu = new QLabel(caption, this);
    LabelTitlu->setObjectName(QStringLiteral("LabelTitlu"));
    QFont f = LabelTitlu->font();
    // The caption is 1.4 times the default size and bold, e.g. a 9-point font becomes 12.6 points.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    LabelTitlu->setFont(f);

    // The navigator works on the very dataset the controls are linked to, so posting or cancelling
    // from it acts on the row the editor shows.
    BindNavigator1 = new ui::Navigator(dataset, this);
    BindNavigator1->setObjectName(QStringLiteral("BindNavigator1"));

    // Tab goes through the boxes as the editor lays them out, whatever order they were made in
    // (a subclass makes its own boxes after the shared ones)
    ui::whenPolished(this, [this] { forms::tabInLayoutOrder(this); });

    // fields changed only through their buttons look different from those the user types into
    // (set when the form is first polished: a style sheet on a form makes each control added to
    // it costly to create)
    ui::whenPolished(this, [this] {
        setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: #f3f3f3; color: #202020; }"));
    });
}

void DocEditorForm::FormClose()
{
    // Only the edit or insert state refuses; a null dataset (the QPointer becomes null once the
    // dataset is destroyed) lets the form close.
    if (m_dataset && m_dataset->isEditing())
        throw ui::UserError(msgComitSauCancel);
}

void DocEditorForm::closeEvent(QCloseEvent *event)
{
    // what is still being typed belongs to the row: it puts the row into edit state and so
    // keeps the form open instead of being dropped
    if (m_dataset)
        data::FieldLink::commitPending(m_dataset);
    // The event is accepted only when FormClose returned without raising; a refusal leaves it
    // ignored, so the window stays open.
    if (ui::runGuarded([this] { FormClose(); }))
        event->accept(); // a top-level form is only hidden
    else
        event->ignore();
}

QLineEdit *DocEditorForm::newEdit(const char *name, const char *field, bool readOnly)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    // The link is kept under its control, so linkOf can find it later; readOnly goes to the link.
    m_links.insert(e, data::link(e, m_dataset, QString::fromLatin1(field), readOnly));
    return e;
}

ui::DateEdit *DocEditorForm::newDate(const char *name, const char *field, bool readOnly)
{
    auto *d = new ui::DateEdit(this);
    d->setObjectName(QString::fromLatin1(name));
    // Date editors are linked through ui::link rather than data::link, and are kept in the same
    // table as the edits.
    m_links.insert(d, ui::link(d, m_dataset, QString::fromLatin1(field), readOnly));
    return d;
}

QAction *DocEditorForm::addLookup(QLineEdit *edit, const char *name, std::function<void()> handler)
{
    return forms::addLookup(edit, name, std::move(handler));
}

QAction *DocEditorForm::addClear(QLineEdit *edit, const char *name, std::function<void()> handler)
{
    auto *a = new QAction(style()->standardIcon(QStyle::SP_LineEditClearButton), QStringLiteral("Clear"), edit);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(QStringLiteral("Sterge"));
    edit->addAction(a, QLineEdit::TrailingPosition);
    // The handler runs first; when it fails, neither the field nor the text is emptied.
    connect(a, &QAction::triggered, this, [this, edit, h = std::move(handler)] {
        if (!ui::runGuarded(h))
            return;
        // A bound edit is emptied through its link, so the field empties too; an edit without a
        // link only loses its text.
        if (data::FieldLink *l = linkOf(edit))
            l->clearField(); // does nothing when the dataset refuses the edit
        else
            edit->clear();
    });
    return a;
}

QToolButton *DocEditorForm::newDateClear(const char *name, std::function<void()> handler)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    b->setToolTip(QStringLiteral("Sterge data"));
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, ui::guarded(std::move(handler)));
    return b;
}

QWidget *DocEditorForm::datePad()
{
    auto *pad = new QWidget(this);
    // A throwaway button set up like newDateClear's gives the size, so the pad follows whatever
    // icon and frame size the style uses; it is destroyed on return.
    QToolButton probe;
    probe.setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    probe.setAutoRaise(true);
    pad->setFixedSize(probe.sizeHint());
    return pad;
}

QGroupBox *DocEditorForm::newGroup(const QString &title, QGridLayout **grid)
{
    auto *g = new QGroupBox(title, this);
    auto *lay = new QGridLayout(g);
    lay->setHorizontalSpacing(8);
    lay->setVerticalSpacing(4);
    // Columns 0 and 2 hold captions and 1 and 3 the controls; only the control columns stretch, so
    // extra width goes to the boxes.
    lay->setColumnStretch(1, 1);
    lay->setColumnStretch(3, 1);
    *grid = lay;
    return g;
}

void DocEditorForm::addRow(QGridLayout *grid, int row, int col, const QString &caption, QWidget *control,
                           QWidget *extra)
{
    QWidget *cell = control;
    // With an extra widget, the control and the extra share one cell, and the control takes the
    // spare width (stretch 1).
    if (extra) {
        cell = new QWidget(control->parentWidget());
        auto *h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(control, 1);
        h->addWidget(extra);
    }
    auto *label = new QLabel(caption, control->parentWidget());
    // The buddy lets a mnemonic in the caption move the focus to the control.
    label->setBuddy(control);
    if (col < 0) { // the whole width
        grid->addWidget(label, row, 0);
        grid->addWidget(cell, row, 1, 1, 3);
    } else {
        // Pair column col takes grid columns 2*col and 2*col+1: col 1 puts the caption in column 2
        // and the control in column 3, while col -1 spans the control over columns 1 to 3.
        grid->addWidget(label, row, col * 2);
        grid->addWidget(cell, row, col * 2 + 1);
    }
}

void DocEditorForm::lookup(QDialog *picker, const std::function<void()> &onOk)
{
    ui::showModal(picker, [&onOk](int result) {
        // Any other result, such as Cancel or closing the window, changes nothing.
        if (result == ui::mrOk)
            onOk();
    });
}

void DocEditorForm::pickInto(QDialog *picker, const std::function<QString()> &value, const QString &field,
                             QLineEdit *display)
{
    // value, field and display are captured by copy, and value() is read only after OK, so it
    // gives what the picker had chosen when it closed.
    lookup(picker, [this, value, field, display] {
        const QString v = value();
        // Edit state first, so the written value leaves the row in edit state for the navigator to
        // post or cancel.
        startEdit();
        setField(field, v);
        if (display)
            display->setText(v);
    });
}

void DocEditorForm::startEdit()
{
    // Only a browsing row is switched to edit, so an inserted row stays an insert.
    if (!m_dataset->isEditing())
        m_dataset->edit();
}

void DocEditorForm::setField(const QString &field, const QVariant &value)
{
    m_dataset->fieldByName(field).setValue(value);
}

QVariant DocEditorForm::fieldValue(const QString &field) const
{
    // A closed or empty dataset has no current row, so an empty QVariant comes back instead of a
    // field being read.
    if (!m_dataset->active() || m_dataset->isEmpty())
        return {};
    return m_dataset->fieldByName(field).value();
}

void DocEditorForm::clearDate(ui::DateEdit *edit, const QString &field)
{
    // Focus, edit state, the null value and last the editor's text, so the editor shows empty once
    // the field is already null.
    edit->setFocus();
    startEdit();
    setField(field, QVariant());
    edit->clear();
}

QHBoxLayout *DocEditorForm::newTitleBar()
{
    auto *top = new QHBoxLayout;
    // The caption and navigator made in the constructor; the layout has no parent, and the caller
    // adds it to its own.
    top->addWidget(LabelTitlu);
    top->addSpacing(16);
    top->addWidget(BindNavigator1);
    top->addStretch(1);
    return top;
}

// ==================================================================== DocLineEditor

DocLineEditor::DocLineEditor(const char *objectName, const QString &caption, data::Dataset *dataset, bool umEditable,
                             QWidget *parent)
    : DocEditorForm(objectName, caption, dataset, parent)
{
    // The document's date, type and number, the article and its code are read-only here; scv,
    // quantity, price and VAT rate can be typed.
    EditDataDoc = newEdit("EditDataDoc", "data_doc", true);
    EditTipDoc = newEdit("EditTipDoc", "tip_doc", true);
    EditNrDoc = newEdit("EditNrDoc", "nr_doc", true);
    EditScv = newEdit("EditScv", "scv");
    EditArticol = newEdit("EditArticol", "articol", true);
    EditCant = newEdit("EditCant", "cant");
    EditPret = newEdit("EditPret", "pret");
    // The unit is editable only when the subclass asks for it.
    EditUM = newEdit("EditUM", "um", !umEditable);
    EditProcTVA = newEdit("EditProcTVA", "proc_tva");
    EditCodArt = newEdit("EditCodArt", "cod_art", true);
}

void DocLineEditor::arrange(const QList<QPair<QString, QWidget *>> &extra)
{
    QHBoxLayout *top = newTitleBar();

    QGridLayout *g = nullptr;
    QGroupBox *doc = newGroup(QStringLiteral("Document"), &g);
    addRow(g, 0, 0, QStringLiteral("Data doc"), EditDataDoc);
    addRow(g, 0, 1, QStringLiteral("Tip doc"), EditTipDoc);
    addRow(g, 1, 0, QStringLiteral("Nr doc"), EditNrDoc);
    addRow(g, 1, 1, QStringLiteral("Scv"), EditScv);

    QGridLayout *p = nullptr;
    QGroupBox *line = newGroup(QStringLiteral("Pozitie"), &p);
    // The article takes the whole width (col -1).
    addRow(p, 0, -1, QStringLiteral("Articol"), EditArticol);
    addRow(p, 1, 0, QStringLiteral("Cod articol"), EditCodArt);
    addRow(p, 1, 1, QStringLiteral("UM"), EditUM);
    addRow(p, 2, 0, QStringLiteral("Cantitate"), EditCant);
    addRow(p, 2, 1, QStringLiteral("Pret"), EditPret);
    addRow(p, 3, 0, QStringLiteral("% TVA"), EditProcTVA);
    // Extra rows start under the last fixed row (3), each across the full width.
    int row = 4;
    for (const auto &[caption, control] : extra)
        addRow(p, row++, -1, caption, control);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(doc);
    lay->addWidget(line);
    lay->addStretch(1);
    ui::sizeWhenPolished(this, 640);
}
