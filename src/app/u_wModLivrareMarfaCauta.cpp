/*
 * Lists all delivery modes, discontinued ones included, sorted by name, in a read-only grid that
 * shows the discontinued flag beside each mode. The constructor builds the query, model and grid,
 * and adds an OK/Cancel row under the grid. Each time the dialog is shown, FormShow passes the
 * query to picker::refreshOrOpen. OK closes through picker::okOrCancel with whether the query has
 * a row, and Cancel closes with mrCancel.
 */
#include "u_wModLivrareMarfaCauta.h"

#include "PickerSupport.h"

#include "ui/Messages.h"
#include "ui/Modal.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TwModLivrareMarfaCauta *wModLivrareMarfaCauta = nullptr;

TwModLivrareMarfaCauta::TwModLivrareMarfaCauta(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wModLivrareMarfaCauta"));
    setWindowTitle(QStringLiteral("Mod livrare marfa"));
    resize(760, 480);

    // There is no where clause, so retired modes stay pickable and are told apart only by the
    // discontinued column.
    dsModLivrMarfa = picker::newQuery(this, "dsModLivrMarfa", QStringLiteral(
        "select mod_livrare_marfa, discontinued from mod_livrare_marfa order by mod_livrare_marfa"));

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsModLivrMarfa, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({
        {QStringLiteral("mod_livrare_marfa"), {}, {}, true, 250},
        {QStringLiteral("discontinued"), {}, {}, true, 90},
    });
    Grid1 = picker::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);
    ButtonOK = picker::newButton(this, "ButtonOK", QStringLiteral("OK"));
    ButtonCancel = picker::newButton(this, "ButtonCancel", QStringLiteral("Cancel"));

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Grid1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ButtonOK);
    bottom->addWidget(ButtonCancel);
    lay->addLayout(bottom);

    // the caller reads the current row; an empty list leaves nothing to read
    connect(ButtonOK, &QPushButton::clicked, this, [this] { picker::okOrCancel(this, picker::hasRow(*dsModLivrMarfa)); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrCancel); });
}

void TwModLivrareMarfaCauta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::runGuarded([this] { FormShow(); });
}

void TwModLivrareMarfaCauta::FormShow()
{
    picker::refreshOrOpen(*dsModLivrMarfa);
}
