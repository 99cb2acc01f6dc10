/*
 * Internal-order picker over the shared dmQiv_cl->dsComInt dataset rather than a query of its own.
 * Because the dataset lives in dmQiv_cl, whether it is open and what filter it holds carry over
 * between showings. Cauta opens the dataset or refreshes it. The filter button edits the grid's
 * filter and updates LabelFilterF. Select copies com_int of the current row into dmCon->SelComInt
 * and accepts the dialog.
 */
#include "screens/app/u_wComIntCauta.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "forms/FilterButton.h"
#include "forms/FormKit.h"

#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TwComIntCauta *wComIntCauta = nullptr;

// Built on a plain QDialog; acceptance is wired by hand through ui::acceptWith below.
TwComIntCauta::TwComIntCauta(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wComIntCauta"));
    setWindowTitle(QStringLiteral("Comenzi interne"));
    resize(900, 520);

    Button1 = forms::newButton(this, "Button1", QStringLiteral("Cauta"));
    QVBoxLayout *filterBox = forms::newFilterBox(this, ButtonFilter, LabelFilterF);
    Button2 = forms::newButton(this, "Button2", QStringLiteral("Select"));
    ButtonCancel = forms::newButton(this, "ButtonCancel", QStringLiteral("Cancel"));

    // every column of com_int, in the table's order (com_int, com_int_sup, den_comanda, partener, ...)
    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dmQiv_cl->dsComInt, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    // declared, so that the headings show before the first search
    QList<data::DatasetModel::Column> cols;
    // den_comanda is the only column with an explicit width, 220; every other column is given 0.
    for (const char *f : {"com_int", "com_int_sup", "den_comanda", "partener", "data_start", "data_inchidere",
                          "discontinued"})
        cols << forms::column(f, QByteArray(f) == "den_comanda" ? 220 : 0);
    LinkGridToDataSourceBindSourceDB1->setColumns(cols);
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);

    // Choosing in the grid presses Button2, so it runs the same row check and copy as Select.
    Grid1->chooseWith(Button2);

    auto *top = new QHBoxLayout;
    top->addWidget(Button1);
    top->addStretch(1);
    top->addLayout(filterBox);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid1, 1);
    lay->addLayout(forms::newOkCancelRow(this, Button2, ButtonCancel));

    connect(Button1, &QPushButton::clicked, this, ui::guarded([this] { Button1Click(); }));
    connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));
    connect(Button2, &QPushButton::clicked, this, [this] { ui::acceptWith(this, [this] { Button2Click(); }); });
}

// refreshOrOpen is used because the shared dataset may already be open from an earlier use.
void TwComIntCauta::Button1Click() { forms::refreshOrOpen(*dmQiv_cl->dsComInt); }

void TwComIntCauta::Button2Click()
{
    // Checks that the dataset has a row before com_int is read.
    forms::requireRow(*dmQiv_cl->dsComInt);
    dmCon->SelComInt = dmQiv_cl->dsComInt->fieldByName(QStringLiteral("com_int")).asString();
}

void TwComIntCauta::ButtonFilterClick()
{
    // The filter dialog gets the button, the grid's model and the label, so it can update the
    // label after filtering.
    showFilterDialog(QStringLiteral("Filtru - Comanda interna"),
                     ButtonFilter, LinkGridToDataSourceBindSourceDB1, LabelFilterF);
}
