/*
 * Lists the subtypes of one document type that are not discontinued, in a one-column read-only
 * grid. paramTipDoc must be set before the dialog is shown. Each showing binds it to :pTipDoc and
 * passes the query to picker::refreshOrOpen, so one dialog can list several types in turn. OK
 * closes through picker::okOrCancel with whether the query has a row, and Cancel closes with
 * mrCancel.
 */
#include "u_wTipDocFel.h"

#include "PickerSupport.h"

#include "ui/Messages.h"
#include "ui/Modal.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TwTipDocFel *wTipDocFel = nullptr;

TwTipDocFel::TwTipDocFel(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wTipDocFel"));
    setWindowTitle(QStringLiteral("Tip document fel"));
    resize(760, 480);

    // The query has no order by, so rows come in whatever order the database returns them.
    dsTipDocFel = picker::newQuery(this, "dsTipDocFel", QStringLiteral(
        "select * from tip_doc_fel where tip_doc = :pTipDoc and discontinued = false"));

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsTipDocFel, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({
        {QStringLiteral("tip_doc_fel"), {}, {}, true, 250},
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
    connect(ButtonOK, &QPushButton::clicked, this, [this] { picker::okOrCancel(this, picker::hasRow(*dsTipDocFel)); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrCancel); });
}

void TwTipDocFel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::runGuarded([this] { FormShow(); });
}

void TwTipDocFel::FormShow()
{
    dsTipDocFel->setParam(QStringLiteral("pTipDoc"), paramTipDoc);
    picker::refreshOrOpen(*dsTipDocFel);
}
