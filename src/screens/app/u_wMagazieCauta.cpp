/*
 * A picker dialog that lists the warehouses of dmQiv_cl->dsMagazie in a read-only grid. Showing it
 * refreshes or opens that dataset. "Select" passes through forms::okOrCancel, and on accept
 * Button1Click copies the current row's warehouse code into dmCon->SelMagazie for the caller to
 * read.
 */
#include "screens/app/u_wMagazieCauta.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "forms/FormKit.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Modal.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Starts null; nothing in this file assigns it.
TwMagazieCauta *wMagazieCauta = nullptr;

TwMagazieCauta::TwMagazieCauta(QWidget *parent) : PickerDialog(parent)
{
    setObjectName(QStringLiteral("wMagazieCauta"));
    setWindowTitle(QStringLiteral("Magazii"));
    resize(1000, 520);

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dmQiv_cl->dsMagazie, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    QList<data::DatasetModel::Column> columns;
    // Columns are appended in this order, so index 0 is magazie and index 1 is den_magazie, the
    // two the next statements widen to 70 and 200.
    for (const char *name : {"magazie", "den_magazie", "eu_punct_lucru", "gestionar", "localit", "adresa", "tip_mag",
                             "jurnal", "data_blocare", "aq", "operator_blocare", "data_actiune", "da_nu_pos",
                             "da_nu_modif_pret_pos", "da_nu_cod_bare", "magazie_sup", "data_licitatie",
                             "da_nu_magazie_rezervare", "discontinued"})
        columns.append(forms::column(name, 0));
    columns[0].width = 70;
    columns[1].width = 200;
    LinkGridToDataSourceBindSourceDB1->setColumns(columns);
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);

    Button1 = forms::newButton(this, "Button1", QStringLiteral("Select"));
    ButtonCancel = forms::newButton(this, "ButtonCancel", QStringLiteral("Cancel"));

    Grid1->chooseWith(Button1);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Grid1, 1);
    lay->addLayout(forms::newOkCancelRow(this, Button1, ButtonCancel));

    // The click hands forms::okOrCancel whether dsMagazie has a row, and passes Button1Click to it
    // as the action instead of calling it directly.
    connect(Button1, &QPushButton::clicked, this,
            [this] { forms::okOrCancel(this, forms::hasRow(*dmQiv_cl->dsMagazie), [this] { Button1Click(); }); });
}

void TwMagazieCauta::FormShow() { forms::refreshOrOpen(*dmQiv_cl->dsMagazie); }

void TwMagazieCauta::Button1Click()
{
    // Reads the current row of the same dataset the grid's model wraps.
    dmCon->SelMagazie = dmQiv_cl->dsMagazie->fieldByName(QStringLiteral("magazie")).asString();
}
