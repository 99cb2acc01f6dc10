/*
 * Currency picker that lists the active currency codes and hands one back to a document editor.
 * pickMoneda stores the editor's current code in pMoneda and opens the dialog through
 * DocEditorForm::lookup. FormShow fills the list from dsMoneda on the first show only, then
 * selects the row matching pMoneda. OK closes with a result only while an item is selected. The
 * lookup callback reads selectedMoneda() and writes that code, with an emptied rate, into both the
 * editor row and its two line edits.
 */
#include "screens/app/u_mMonedaCauta.h"

#include "database/u_dmCon.h"
#include "forms/DocEditorBase.h"
#include "forms/FormKit.h"

#include "platform/ui/Modal.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TmMonedaCauta *mMonedaCauta = nullptr;

TmMonedaCauta::TmMonedaCauta(QWidget *parent) : PickerDialog(parent)
{
    setObjectName(QStringLiteral("mMonedaCauta"));
    setWindowTitle(QStringLiteral("Moneda"));
    resize(260, 360);

    // Non-discontinued currencies in alphabetical order. The query is opened only while FormShow
    // fills the list, and closed again afterwards.
    dsMoneda = dmCon->newQuery(this, "dsMoneda",
                                QStringLiteral("select moneda from moneda where not discontinued order by moneda"));

    ListBoxMoneda = new QListWidget(this);
    ListBoxMoneda->setObjectName(QStringLiteral("ListBoxMoneda"));
    ListBoxMoneda->setSelectionMode(QAbstractItemView::SingleSelection);
    ButtonOK = forms::newButton(this, "ButtonOK", QStringLiteral("OK"));
    ButtonCancel = forms::newButton(this, "ButtonCancel", QStringLiteral("Cancel"));

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(ListBoxMoneda, 1);
    lay->addLayout(forms::newOkCancelRow(this, ButtonOK, ButtonCancel));

    // no currency selected: nothing to hand back
    connect(ButtonOK, &QPushButton::clicked, this,
            [this] { forms::okOrCancel(this, !selectedMoneda().isEmpty()); });
    // A double-click goes through ButtonOK's click, so it obeys the same rule: no selection means
    // no result.
    connect(ListBoxMoneda, &QListWidget::itemDoubleClicked, ButtonOK, &QPushButton::click);
    ButtonOK->setDefault(true); // Enter on the list chooses too
}

void TmMonedaCauta::FormShow()
{
    // filled once per process: currencies added later appear after a restart
    if (ListBoxMoneda->count() == 0) {
        dsMoneda->open();
        // If reading a row throws, the catch closes dsMoneda before rethrowing, so the query is
        // not left open.
        try {
            for (dsMoneda->first(); !dsMoneda->eof(); dsMoneda->next())
                ListBoxMoneda->addItem(dsMoneda->fieldByName(QStringLiteral("moneda")).asString());
        } catch (...) {
            dsMoneda->close();
            throw;
        }
        dsMoneda->close();
    }
    // Any selection from an earlier show is cleared first. Example: if pMoneda is empty or not in
    // the list (say "XYZ"), nothing stays selected and OK will not accept.
    ListBoxMoneda->clearSelection();
    ListBoxMoneda->setCurrentRow(-1);
    if (!pMoneda.isEmpty()) {
        // Exact, case-sensitive text match; the first matching row is made current and selected.
        for (int i = 0; i < ListBoxMoneda->count(); ++i) {
            if (ListBoxMoneda->item(i)->text() == pMoneda) {
                ListBoxMoneda->setCurrentRow(i);
                ListBoxMoneda->item(i)->setSelected(true);
                break;
            }
        }
    }
}

QString TmMonedaCauta::selectedMoneda() const
{
    const auto items = ListBoxMoneda->selectedItems();
    // The list is single-selection, so there is at most one selected item; none gives an empty
    // string.
    return items.isEmpty() ? QString() : items.first()->text();
}

void pickMoneda(DocEditorForm *editor, QLineEdit *editMoneda, QLineEdit *editCurs)
{
    // pMoneda must be set before lookup opens the dialog, because FormShow reads it to choose the
    // preselected row.
    mMonedaCauta->pMoneda = editMoneda->text();
    DocEditorForm::lookup(mMonedaCauta, [editor, editMoneda, editCurs] {
        const QString moneda = mMonedaCauta->selectedMoneda();
        if (moneda.isEmpty())
            return; // no currency chosen: nothing to write
        // The row goes into edit mode before any field is set. curs is set to a null QVariant, and
        // the rate box is emptied to match.
        editor->startEdit();
        editor->setField(QStringLiteral("moneda"), moneda);
        editor->setField(QStringLiteral("curs"), QVariant());
        editMoneda->setText(moneda);
        editCurs->setText(QString());
    });
}
