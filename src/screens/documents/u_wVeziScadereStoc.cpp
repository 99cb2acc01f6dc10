/*
 * Shows, read-only, how one document's lines consumed stock, using the shared query
 * dsViewStocScadereAvzFactDet, which is reparameterised with the caller's date, type and number
 * each time the window is shown. The second action runs the Crosspoint procedure that builds the
 * delivery JSON and displays the result. It works only when pWmsServiciu, which the caller sets
 * along with the document key, names Crosspoint.
 */
#include "screens/documents/u_wVeziScadereStoc.h"

#include "database/u_dmQiv_cl.h"
#include "forms/FormKit.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "platform/data/Query.h"
#include "platform/ui/FormShow.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/data/DisplayFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TwVeziScadereStoc *wVeziScadereStoc = nullptr;

TwVeziScadereStoc::TwVeziScadereStoc(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wVeziScadereStoc"));
    setWindowTitle(QStringLiteral("Scadere stoc"));
    resize(1100, 560);

    LabelTitlu = new QLabel(this);
    LabelTitlu->setObjectName(QStringLiteral("LabelTitlu"));
    QFont big = LabelTitlu->font();
    big.setBold(true);
    LabelTitlu->setFont(big);
    ButtonVeziJsonCrosspoint =
        forms::newButton(this, "ButtonVeziJsonCrosspoint", QStringLiteral("Vezi Json Crosspoint"));

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dmQiv_cl->dsViewStocScadereAvzFactDet, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({
        forms::column("scv", 0, "scvDoc"),
        {QStringLiteral("data_doc_bc"), QStringLiteral("dataDocBc"), data::shortDateFormat(), true, 0},
        forms::column("tip_doc_bc", 0, "tipDocBc"),
        forms::column("nr_doc_bc", 0, "nrDocBc"),
        forms::column("scv_bc", 0, "scvBc"),
        {QStringLiteral("data_doc_i"), QStringLiteral("dataDoci"), data::shortDateFormat(), true, 0},
        forms::column("tip_doc_i", 0, "tipDoci"),
        forms::column("nr_doc_i", 0, "nrDoci"),
        forms::column("scv_i", 0, "scvi"),
        forms::column("cant", 0),
        forms::column("articol", 0),
        forms::column("da_nu_urm_lot", 0, "daNuUrmLot"),
        forms::column("lot", 0),
        {QStringLiteral("data_expirare"), QStringLiteral("dataExpirare"), data::shortDateFormat(), true, 0},
        forms::column("pret", 0),
        forms::column("produs", 0),
    });
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1);

    auto *top = new QHBoxLayout;
    top->addWidget(LabelTitlu, 1);
    top->addWidget(ButtonVeziJsonCrosspoint);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid1, 1);

    connect(ButtonVeziJsonCrosspoint, &QPushButton::clicked, this,
            ui::guarded([this] { ButtonVeziJsonCrosspointClick(); }));
    ui::onFormShow(this, [this] { FormShow(); });
}

void TwVeziScadereStoc::FormShow()
{
    LabelTitlu->setText(QStringLiteral("Scadere stoc ") + pTipDoc + QStringLiteral(" nr. ") + pNrDoc +
                        QStringLiteral(" din ") + pDataDoc.toString(data::shortDateFormat()));
    // The query belongs to dmQiv_cl, not to this window, and its parameters are overwritten at
    // every showing.
    data::Query *ds = dmQiv_cl->dsViewStocScadereAvzFactDet;
    ds->setParam(QStringLiteral("pDataDoc"), pDataDoc);
    ds->setParam(QStringLiteral("pTipDoc"), pTipDoc);
    ds->setParam(QStringLiteral("pNrDoc"), pNrDoc);
    forms::refreshOrOpen(*ds);
}

void TwVeziScadereStoc::ButtonVeziJsonCrosspointClick()
{
    // The check compares against the exact text "Crosspoint". Any other value, including an empty
    // one, stops with a message before the procedure is touched.
    if (pWmsServiciu != QLatin1String("Crosspoint"))
        throw ui::UserError(QStringLiteral("Magazia sursa a documentului nu este o magazie Crosspoint"));
    // The Crosspoint module is created on first use and kept in its global pointer.
    if (!fmxProcWmsCrosspoint)
        fmxProcWmsCrosspoint = new TfmxProcWmsCrosspoint;
    data::StoredProc *p = fmxProcWmsCrosspoint->o_wms_crosspoint_post_livrare;
    p->setParam(QStringLiteral("pDataDoc"), pDataDoc);
    p->setParam(QStringLiteral("pTipDoc"), pTipDoc);
    p->setParam(QStringLiteral("pNrDoc"), pNrDoc);
    // The procedure fills two output texts, pJsonLiv and pJsonRet, which are read back after
    // execute.
    p->execute();
    // a preview only: nothing goes to the warehouse system
    const QString liv = p->outputByName(QStringLiteral("pJsonLiv")).toString();
    const QString ret = p->outputByName(QStringLiteral("pJsonRet")).toString();
    // At most one text is shown. The delivery JSON wins when present, the return JSON appears only
    // when the delivery one is empty, and nothing appears when both are empty.
    if (!liv.isEmpty())
        ui::showMessage(liv);
    else if (!ret.isEmpty())
        ui::showMessage(ret);
}
