/*
 * Shows a supplier document's lines beside the price recorded for that supplier and article, and
 * copies that price into the lines. The query joins the document to its lines and to the
 * supplier-article price. It writes back only the pret field of doc_poz, found by the line key,
 * and the grid shows it through LinkGridToDataSourceBindSourceDB1. ShowModal runs FormShow before
 * the dialog opens, so pDataDoc, pTipDoc and pNrDoc must be set first. ButtonOKClick copies the
 * price on the current row or on every row, then re-reads the query and reloads the grid.
 */
#include "screens/documents/u_wDocVerificaPretFurnizor.h"

#include "database/u_dmCon.h"

#include "platform/data/DisplayFormat.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TwDocVerificaPretFurnizor *wDocVerificaPretFurnizor = nullptr;

TwDocVerificaPretFurnizor::TwDocVerificaPretFurnizor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wDocVerificaPretFurnizor"));
    setWindowTitle(QStringLiteral("Preturi document VS preturi la furnizor"));
    resize(1050, 560);

    dsDifPretDocVsFurnizor = new data::Query(dmCon->conQiv, this);
    dsDifPretDocVsFurnizor->setObjectName(QStringLiteral("dsDifPretDocVsFurnizor"));
    // Both joins are left joins. A line without a supplier price still shows, with dif equal to
    // its own price (pret 12.5 and no supplier price give dif 12.5), and a document without lines
    // yields one row whose line fields are null.
    dsDifPretDocVsFurnizor->setSQL(QStringLiteral(R"sql(
select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.moneda as moneda_doc,
       p.scv, p.articol, p.cant, p.pret,
       pa.pret_la_furnizor, pa.moneda as moneda_pret,
       (coalesce(p.pret, 0) - coalesce(pa.pret_la_furnizor, 0))::numeric as dif
  from doc d
  left join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
  left join partener_articol pa on pa.partener = d.partener and pa.articol = p.articol
 where d.data_doc = :pDataDoc and d.tip_doc = :pTipDoc and d.nr_doc = :pNrDoc
 order by p.scv)sql"));
    // Posting writes to doc_poz and finds the row by these four key fields; pret is the only field
    // sent.
    dsDifPretDocVsFurnizor->setUpdatingTable(QStringLiteral("doc_poz"));
    dsDifPretDocVsFurnizor->setKeyFields({QStringLiteral("data_doc"), QStringLiteral("tip_doc"),
                                          QStringLiteral("nr_doc"), QStringLiteral("scv")});
    dsDifPretDocVsFurnizor->setWritableFields({QStringLiteral("pret")});

    LabelPartener = new QLabel(this);
    LabelPartener->setObjectName(QStringLiteral("LabelPartener"));
    LabelDoc = new QLabel(this);
    LabelDoc->setObjectName(QStringLiteral("LabelDoc"));
    QFont bold = LabelPartener->font();
    bold.setBold(true);
    LabelPartener->setFont(bold);
    LabelDoc->setFont(bold);

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsDifPretDocVsFurnizor, this);
    // The fourth value is false only for pret, the one writable field of the query.
    LinkGridToDataSourceBindSourceDB1->setColumns({
        {QStringLiteral("scv"), {}, {}, true, 30},
        {QStringLiteral("articol"), {}, {}, true, 400},
        {QStringLiteral("cant"), {}, {}, true, 60},
        {QStringLiteral("pret"), {}, {}, false, 90},
        {QStringLiteral("moneda_doc"), {}, {}, true, 80},
        {QStringLiteral("pret_la_furnizor"), {}, {}, true, 90},
        {QStringLiteral("moneda_pret"), {}, {}, true, 80},
        {QStringLiteral("dif"), {}, {}, true, 100},
    });
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1, true);

    GroupBoxModifica = new QGroupBox(QStringLiteral("Modifica \"pret\" cu \"pret la furnizor\""), this);
    GroupBoxModifica->setObjectName(QStringLiteral("GroupBoxModifica"));
    RadioButtonToate = new QRadioButton(QStringLiteral("Toate"), GroupBoxModifica);
    RadioButtonToate->setObjectName(QStringLiteral("RadioButtonToate"));
    RadioButtonToate->setChecked(true);
    RadioButtonArticolCurent = new QRadioButton(QStringLiteral("ArticolCurent"), GroupBoxModifica);
    RadioButtonArticolCurent->setObjectName(QStringLiteral("RadioButtonArticolCurent"));
    ButtonOK = new QPushButton(QStringLiteral("OK"), GroupBoxModifica);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    auto *box = new QHBoxLayout(GroupBoxModifica);
    box->addWidget(RadioButtonToate);
    box->addWidget(RadioButtonArticolCurent);
    box->addWidget(ButtonOK);

    auto *top = new QHBoxLayout;
    top->addWidget(LabelPartener);
    top->addSpacing(24);
    top->addWidget(LabelDoc);
    top->addStretch(1);
    top->addWidget(GroupBoxModifica);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid1, 1);

    connect(ButtonOK, &QPushButton::clicked, this, ui::guarded([this] { ButtonOKClick(); }));
}

void TwDocVerificaPretFurnizor::ShowModal(const std::function<void(int)> &onClose)
{
    FormShow();
    ui::showModal(this, onClose);
}

void TwDocVerificaPretFurnizor::FormShow()
{
    data::Query *ds = dsDifPretDocVsFurnizor;
    if (ds->active() && ds->isEditing())
        ds->cancel(); // what was left unposted at the last closing is dropped
    ds->setParam(QStringLiteral("pDataDoc"), pDataDoc);
    ds->setParam(QStringLiteral("pTipDoc"), pTipDoc);
    ds->setParam(QStringLiteral("pNrDoc"), pNrDoc);
    if (ds->active())
        ds->refresh();
    else
        ds->open();
    ds->first();
    // The partner comes from the first row; every row carries the same document columns.
    LabelPartener->setText(ds->isEmpty() ? QString() : ds->fieldByName(QStringLiteral("partener")).asString());
    LabelDoc->setText(pTipDoc + QStringLiteral(" nr. ") + pNrDoc + QStringLiteral(" din ") +
                      QLocale().toString(pDataDoc, data::shortDateFormat()));
}

void TwDocVerificaPretFurnizor::copiazaPretFurnizor()
{
    data::Dataset *ds = dsDifPretDocVsFurnizor;
    const data::Field &furnizor = ds->fieldByName(QStringLiteral("pret_la_furnizor"));
    const data::Field &monedaDoc = ds->fieldByName(QStringLiteral("moneda_doc"));
    const data::Field &monedaPret = ds->fieldByName(QStringLiteral("moneda_pret"));
    // a price in another currency than the document's cannot be copied as it is
    if (furnizor.isNull() || monedaDoc.isNull() || monedaPret.isNull() || monedaDoc.asString() != monedaPret.asString())
        return;
    // Each row is edited, set and posted on its own, so rows copied before a failure stay posted.
    ds->edit();
    ds->fieldByName(QStringLiteral("pret")).setValue(furnizor.value());
    // On a failed post the edit is cancelled before the error goes on, so the dataset is not left
    // in edit state for the next row or the next showing.
    try {
        ds->post();
    } catch (...) {
        ds->cancel();
        throw;
    }
}

void TwDocVerificaPretFurnizor::ButtonOKClick()
{
    data::Query *ds = dsDifPretDocVsFurnizor;
    if (!ds->active())
        return;
    ds->checkBrowseMode();
    if (RadioButtonArticolCurent->isChecked()) {
        // ArticolCurent acts on the current row only; an empty result does nothing.
        if (!ds->isEmpty())
            copiazaPretFurnizor();
    } else {
        // Toate walks every row from the first. copiazaPretFurnizor skips rows with a null price
        // or another currency, and an error on one row stops the walk with the earlier rows
        // already posted.
        ds->first();
        while (!ds->eof()) {
            copiazaPretFurnizor();
            ds->next();
        }
    }
    // The re-read recomputes dif from the stored prices, and the model reload shows it.
    ds->refresh();
    LinkGridToDataSourceBindSourceDB1->reload();
}
