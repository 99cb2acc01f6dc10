#pragma once

#include "forms/PickerDialog.h"

#include "platform/data/Query.h"

class DocEditorForm;
class QLineEdit;
class QListWidget;
class QPushButton;

// Currency picker: the active currency codes, read once per process; the caller reads the
// selected item of ListBoxMoneda.
class TmMonedaCauta : public PickerDialog
{
    Q_OBJECT
public:
    explicit TmMonedaCauta(QWidget *parent = nullptr);

    QString pMoneda; // the currency to preselect (the caller's current text)

    QListWidget *ListBoxMoneda;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
    data::Query *dsMoneda;

    // The selected currency code; empty when none is selected.
    QString selectedMoneda() const;

    // handlers
    void FormShow() override;
};

extern TmMonedaCauta *mMonedaCauta;

// The currency lookup of a document editor: nothing chosen leaves the row alone; else the
// currency set and the rate emptied.
void pickMoneda(DocEditorForm *editor, QLineEdit *editMoneda, QLineEdit *editCurs);
