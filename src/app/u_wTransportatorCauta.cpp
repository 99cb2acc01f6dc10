/*
 * Lists all transports, discontinued ones included, sorted by name, in a read-only grid that shows
 * the discontinued flag beside each transport. The constructor builds the query, model and grid,
 * and adds an OK/Cancel row under the grid. Each time the dialog is shown, FormShow passes the
 * query to picker::refreshOrOpen. OK closes through picker::okOrCancel with whether the query has
 * a row, and Cancel closes with mrCancel.
 */
#include "u_wTransportatorCauta.h"

#include "PickerSupport.h"

#include "ui/Messages.h"
#include "ui/Modal.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TwTransportatorCauta *wTransportatorCauta = nullptr;

TwTransportatorCauta::TwTransportatorCauta(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wTransportatorCauta"));
    setWindowTitle(QStringLiteral("Transportatori"));
    resize(760, 480);

    // Transports are read from discount_alte_transport with no filter on discontinued, so retired
    // transports can still be picked.
    dsDiscountAlteTransp = picker::newQuery(this, "dsDiscountAlteTransp", QStringLiteral(
        "select transport, discontinued from discount_alte_transport order by transport"));

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsDiscountAlteTransp, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({
        {QStringLiteral("transport"), {}, {}, true, 250},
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
    connect(ButtonOK, &QPushButton::clicked, this, [this] { picker::okOrCancel(this, picker::hasRow(*dsDiscountAlteTransp)); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrCancel); });
}

void TwTransportatorCauta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::runGuarded([this] { FormShow(); });
}

void TwTransportatorCauta::FormShow()
{
    picker::refreshOrOpen(*dsDiscountAlteTransp);
}
