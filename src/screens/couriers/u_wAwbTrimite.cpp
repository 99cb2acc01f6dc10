/*
 * Builds the line picker of a one-document FAN Courier AWB and refills it on each showing. The
 * grid's model is made without a dataset and is bound to dmAWB->dsouAwbPoz at the first showing.
 * FormShow then reopens dmAWB->dsAwbPoz with paramDataDoc, paramTipDoc and paramNrDoc, so these
 * must be set before the dialog is shown. OK first posts any tick still being edited, then
 * accepts.
 */
#include "screens/couriers/u_wAwbTrimite.h"

#include "database/u_dmAWB.h"
#include "forms/FormKit.h"

#include "platform/data/DatasetModel.h"
#include "platform/data/DisplayFormat.h"
#include "platform/ui/FormShow.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TwAwbTrimite *wAwbTrimite = nullptr;

TwAwbTrimite::TwAwbTrimite(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wAwbTrimite"));
    // FormShow runs at every showing, so parameters changed between two showings are picked up by
    // the next reopen.
    ui::onFormShow(this, [this] { FormShow(); });
    setWindowTitle(QStringLiteral("Trimite AWB"));
    resize(1160, 480);

    Label1 = forms::newTitle(this);
    Label1->setObjectName(QStringLiteral("Label1"));

    using C = data::DatasetModel::Column;
    // the data module is made after this form: the grid meets its lines at the first showing
    LinkGridToDataSourcedsouAwbPoz = new data::DatasetModel(nullptr, this);
    // Only "selectat" has false as its fourth member, and it is the column the ticks are edited
    // in; "ramburs" alone has a display format, 0.00.
    LinkGridToDataSourcedsouAwbPoz->setColumns({
        C{QStringLiteral("selectat"), QStringLiteral("selectat"), {}, false, 70},
        C{QStringLiteral("scv"), QStringLiteral("scv"), {}, true, 50},
        C{QStringLiteral("articol"), QStringLiteral("articol"), {}, true, 200},
        C{QStringLiteral("detaliu_articol"), QStringLiteral("detaliuArticol"), {}, true, 120},
        C{QStringLiteral("um"), QStringLiteral("um"), {}, true, 50},
        C{QStringLiteral("cant"), QStringLiteral("cant"), {}, true, 60},
        C{QStringLiteral("pret"), QStringLiteral("pret"), {}, true, 70},
        C{QStringLiteral("proc_tva"), QStringLiteral("procTva"), {}, true, 60},
        C{QStringLiteral("den_scurta"), QStringLiteral("denScurta"), {}, true, 100},
        C{QStringLiteral("greutate_poz"), QStringLiteral("greutatePoz"), {}, true, 90},
        C{QStringLiteral("ramburs"), QStringLiteral("ramburs"), QStringLiteral("0.00"), true, 80},
        C{QStringLiteral("da_nu_stocabil"), QStringLiteral("daNuStocabil"), {}, true, 105},
    });
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourcedsouAwbPoz, true); // the ticks are edited here

    ButtonOK = forms::newButton(this, "ButtonOK", QStringLiteral("OK"));
    ButtonCancel = forms::newButton(this, "ButtonCancel", QStringLiteral("Cancel"));

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(Grid1, 1);
    lay->addLayout(forms::newOkCancelRow(this, ButtonOK, ButtonCancel));

    // a tick still being edited in the grid counts before the caller reads the rows
    connect(ButtonOK, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [] { dmAWB->dsAwbPoz->checkBrowseMode(); }); });
}

void TwAwbTrimite::FormShow()
{
    // The comparison keeps the binding made at the first showing instead of setting the same
    // dataset again at every later showing.
    if (LinkGridToDataSourcedsouAwbPoz->dataset() != dmAWB->dsouAwbPoz)
        LinkGridToDataSourcedsouAwbPoz->setDataset(dmAWB->dsouAwbPoz);
    // With type "FACT" and number "123", the key is "FACT nr. 123 din ", then the date in the
    // short date format, then two spaces.
    const QString key = paramTipDoc + QStringLiteral(" nr. ") + paramNrDoc + QStringLiteral(" din ") +
                        paramDataDoc.toString(data::shortDateFormat()) + QStringLiteral("  ");
    Label1->setText(QStringLiteral(" Selectati pozitiile ce vor fi transportate pentru ") + key);

    data::Query *q = dmAWB->dsAwbPoz;
    // The query is closed before its parameters change, so open() runs again with this document's
    // values.
    q->close();
    q->setParam(QStringLiteral("pDataDoc"), paramDataDoc);
    q->setParam(QStringLiteral("pTipDoc"), paramTipDoc);
    q->setParam(QStringLiteral("pNrDoc"), paramNrDoc);
    q->open();
    // An empty result only changes the header; the dialog stays open and OK still accepts it.
    if (q->isEmpty())
        Label1->setText(QStringLiteral("Nu sunt articole de transportat pentru documentul ") + key);
}
