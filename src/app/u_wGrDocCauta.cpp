#include "u_wGrDocCauta.h"

#include "PickerSupport.h"

#include "ui/Messages.h"
#include "ui/Modal.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TwGrDocCauta *wGrDocCauta = nullptr;

TwGrDocCauta::TwGrDocCauta(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wGrDocCauta"));
    setWindowTitle(QStringLiteral("Grupe documente"));
    resize(760, 480);

    dsGrDoc = picker::newQuery(this, "dsGrDoc", QStringLiteral(
        "select * from gr_doc where discontinued = false"));

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsGrDoc, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({
        {QStringLiteral("gr_doc"), {}, {}, true, 250},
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
    connect(ButtonOK, &QPushButton::clicked, this, [this] { picker::okOrCancel(this, picker::hasRow(*dsGrDoc)); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrCancel); });
}

void TwGrDocCauta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::runGuarded([this] { FormShow(); });
}

void TwGrDocCauta::FormShow()
{
    picker::refreshOrOpen(*dsGrDoc);
}
