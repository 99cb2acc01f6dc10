/*
 * Lists the documents of dmAWB->dsDocFaraAwb from a chosen date on, and hands the ticked ones to
 * the FAN Courier, DPD or Sameday dialog. FormShow binds the grid and resets the date, and
 * ButtonCautaClick runs the query. Each emit button goes through attempt, then documenteBifate,
 * then dmAWB->getInfoCurier, then emite. emite compares the documents' AWBs before and after the
 * dialog, so the status line can name the new ones. m_nrBifate is written by documenteBifate and
 * read by emite, so the list must be read first on every press.
 */
#include "screens/couriers/u_wAwbMultiDoc.h"

#include "database/u_dmAWB.h"
#include "forms/FilterButton.h"
#include "forms/FormKit.h"
#include "forms/Keyboard.h"
#include "screens/couriers/u_wAwbDpdTrimite.h"
#include "screens/couriers/u_wAwbFanCourierTrimite.h"
#include "screens/couriers/u_wAwbSamedayTrimite.h"
#include "services/couriers/AwbShipmentSums.h"

#include "platform/data/DatasetModel.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FormShow.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TwAwbMultiDoc *wAwbMultiDoc = nullptr;

// Shown when documenteBifate finds no ticked row.
const QString TwAwbMultiDoc::msgNiciUnDocument = QStringLiteral("Nu ati bifat nici un document.");

TwAwbMultiDoc::TwAwbMultiDoc(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wAwbMultiDoc"));
    setWindowTitle(QStringLiteral("AWB - MultiDocument"));
    resize(1240, 620);

    LabelTitlu = forms::newTitle(this, QStringLiteral("AWB - MultiDocument"), 1.3);
    LabelTitlu->setObjectName(QStringLiteral("LabelTitlu"));
    Label1 = new QLabel(QStringLiteral("Incepand cu data"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DateEditDataIncep = new ui::DateEdit(this);
    DateEditDataIncep->setObjectName(QStringLiteral("DateEditDataIncep"));
    ButtonCauta = forms::newButton(this, "ButtonCauta", QStringLiteral("Cauta"));
    ButtonGenAWB = forms::newButton(this, "ButtonGenAWB", QStringLiteral("Emite AWB FAN"));
    ButtonGenAwbDPD = forms::newButton(this, "ButtonGenAwbDPD", QStringLiteral("Emite AWB DPD"));
    ButtonGenAwbSMD = forms::newButton(this, "ButtonGenAwbSMD", QStringLiteral("Emite AWB SMD"));
    QVBoxLayout *filterBox = forms::newFilterBox(this, ButtonFilter, LabelFilterF);
    LabelStatus = new QLabel(this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    LabelStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // the AWBs a courier made for many documents can be a long line: it takes the room there is
    // (the window stays within the screen), and the whole shows as its tooltip
    LabelStatus->setSizePolicy(QSizePolicy::Ignored, LabelStatus->sizePolicy().verticalPolicy());

    using C = data::DatasetModel::Column;
    // the data module may be made after this form: the grid meets its list at the first showing
    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dmAWB ? dmAWB->dsDocFaraAwb : nullptr, this);
    // The "selected" column carries the ticks, and it is the only column whose flag is false,
    // unlike all the others.
    LinkGridToDataSourceBindSourceDB1->setColumns({
        C{QStringLiteral("selected"), QStringLiteral("selected"), {}, false, 60},
        C{QStringLiteral("partener"), QStringLiteral("partener"), {}, true, 200},
        C{QStringLiteral("partener_punct_lucru"), QStringLiteral("partenerPL"), {}, true, 150},
        C{QStringLiteral("magazie_punct_lucru"), QStringLiteral("magPL"), {}, true, 110},
        C{QStringLiteral("magazie_sursa"), QStringLiteral("magSursa"), {}, true, 70},
        C{QStringLiteral("data_doc"), QStringLiteral("data_doc"), {}, true, 90},
        C{QStringLiteral("tip_doc"), QStringLiteral("tip_doc"), {}, true, 70},
        C{QStringLiteral("nr_doc"), QStringLiteral("nr_doc"), {}, true, 110},
        C{QStringLiteral("magazie_dest"), QStringLiteral("magDest"), {}, true, 70},
        C{QStringLiteral("data_cmdc"), QStringLiteral("data_cmdc"), {}, true, 90},
        C{QStringLiteral("nr_cmdc"), QStringLiteral("nr_cmdc"), {}, true, 110},
    });
    Grid1 = new ui::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setDatasetModel(LinkGridToDataSourceBindSourceDB1);

    auto *top = new QHBoxLayout;
    top->addWidget(LabelTitlu);
    top->addSpacing(16);
    top->addWidget(Label1);
    top->addWidget(DateEditDataIncep);
    top->addWidget(ButtonCauta);
    top->addSpacing(16);
    top->addWidget(ButtonGenAWB);
    top->addWidget(ButtonGenAwbDPD);
    top->addWidget(ButtonGenAwbSMD);
    top->addStretch(1);
    top->addLayout(filterBox);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(Grid1, 1);
    lay->addWidget(LabelStatus);

    // Every handler runs inside ui::guarded, so the errors thrown by documenteBifate or rethrown
    // by attempt end there and do not escape the slot.
    connect(ButtonCauta, &QPushButton::clicked, this, ui::guarded([this] { ButtonCautaClick(); }));
    forms::enterClicks(DateEditDataIncep, ButtonCauta); // Enter in the date box searches with it
    connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));
    connect(ButtonGenAWB, &QPushButton::clicked, this, ui::guarded([this] { ButtonGenAWBClick(); }));
    connect(ButtonGenAwbDPD, &QPushButton::clicked, this, ui::guarded([this] { ButtonGenAwbDPDClick(); }));
    connect(ButtonGenAwbSMD, &QPushButton::clicked, this, ui::guarded([this] { ButtonGenAwbSMDClick(); }));
    // Runs at each showing, not only the first one.
    ui::onFormShow(this, [this] { FormShow(); });
}

void TwAwbMultiDoc::FormShow()
{
    // If dmAWB did not exist at construction, the model was built on a null dataset and is bound
    // here. Later showings find the same pointer and skip this.
    if (LinkGridToDataSourceBindSourceDB1->dataset() != dmAWB->dsDocFaraAwb)
        LinkGridToDataSourceBindSourceDB1->setDataset(dmAWB->dsDocFaraAwb);
    // Resets to yesterday on every show, so shown on the 10th it holds the 9th. No search runs
    // until "Cauta" is pressed.
    DateEditDataIncep->setDate(QDate::currentDate().addDays(-1));
}

void TwAwbMultiDoc::ButtonCautaClick()
{
    data::Query *q = dmAWB->dsDocFaraAwb;
    q->setParam(QStringLiteral("pDataIncep"), DateEditDataIncep->readDate());
    // refreshOrOpen opens the query on the first search and refreshes it on later ones.
    forms::refreshOrOpen(*q); // the ticks go with the old rows
}

void TwAwbMultiDoc::ButtonFilterClick()
{
    showFilterDialog(QStringLiteral("Filtru - AWB MultiDocument"), ButtonFilter, LinkGridToDataSourceBindSourceDB1,
                     LabelFilterF);
}

QString TwAwbMultiDoc::documenteBifate(std::function<void(const QDate &, const QString &, const QString &)> eachKey)
{
    data::Query *q = dmAWB->dsDocFaraAwb;
    // An inactive query means "Cauta" was never pressed, so there is nothing to read ticks from.
    if (!q->active())
        throw ui::UserError(QStringLiteral("Apasati butonul \"Cauta\"."));
    const std::vector<TdmAWB::DocKey> docs = awb::documenteBifate(q);
    if (docs.empty())
        throw ui::UserError(msgNiciUnDocument);
    // Kept for the "%1 documente" part of the status that emite writes after the dialog.
    m_nrBifate = int(docs.size());
    // Called once per key in list order, so a callback that overwrites fields ends on the last
    // ticked document.
    if (eachKey)
        for (const TdmAWB::DocKey &k : docs)
            eachKey(k.dataDoc, k.tipDoc, k.nrDoc);
    // This key list is what getInfoCurier and awbsOfDocuments both take.
    return TdmAWB::docKeyList(docs);
}

void TwAwbMultiDoc::reincarca()
{
    // The query is refreshed first and the model reloaded after it, so the grid shows the rows as
    // they stand after the write.
    dmAWB->dsDocFaraAwb->refresh();
    LinkGridToDataSourceBindSourceDB1->reload();
}

bool TwAwbMultiDoc::emite(const QString &documente, const std::function<bool()> &dialog)
{
    // a dialog that wrote its AWB closes without a word: the status line names it
    const QStringList inainte = dmAWB->awbsOfDocuments(documente);
    // The count of error boxes shown before the dialog; a different count afterwards means the
    // dialog reported a failure.
    const quint64 errors = ui::errorBoxesShown();
    // A false result is either a cancel or a failure. Only a failure, detected by the count,
    // clears the earlier status.
    if (!dialog()) {
        // a send that failed in the dialog (it showed why): the earlier AWB is no longer the news
        if (ui::errorBoxesShown() != errors) {
            LabelStatus->clear();
            LabelStatus->setToolTip(QString());
        }
        return false;
    }
    // The new AWBs are those present now but not before. With before {A1} and after {A1, B7} for
    // two ticked documents, the status reads "S-a emis AWB-ul B7 pentru 2 documente."
    QStringList noi;
    for (const QString &awb : dmAWB->awbsOfDocuments(documente))
        if (!inainte.contains(awb))
            noi << awb;
    const int n = m_nrBifate;
    // OK with no new AWB found for these documents gets the plain message.
    if (noi.isEmpty())
        LabelStatus->setText(QStringLiteral("AWB-ul a fost emis."));
    else
        LabelStatus->setText(QStringLiteral("%1 %2 pentru %3.")
                                 .arg(noi.size() == 1 ? QStringLiteral("S-a emis AWB-ul") : QStringLiteral("S-au emis AWB-urile"),
                                      noi.join(QStringLiteral(", ")),
                                      n == 1 ? QStringLiteral("un document") : QStringLiteral("%1 documente").arg(n)));
    // The label ignores its width, so the full text also goes to the tooltip.
    LabelStatus->setToolTip(LabelStatus->text());
    reincarca();
    return true;
}

void TwAwbMultiDoc::attempt(const std::function<void()> &emission)
{
    // Any failure, including a UserError from documenteBifate, clears the earlier emission's
    // status and is rethrown to the guard.
    try {
        emission();
    } catch (...) {
        LabelStatus->clear();
        throw;
    }
}

void TwAwbMultiDoc::ButtonGenAWBClick()
{
    attempt([&] {
        // The FAN dialog is reached through its global instance, and its public params are filled
        // before it is shown.
        TwAwbFanCourierTrimite *d = wAwbFanCourierTrimite;
        // the dialog takes the recipient from the last ticked document in list order
        const QString documente = documenteBifate([d](const QDate &data, const QString &tip, const QString &nr) {
            // Each ticked key overwrites these, so the last one in list order stays.
            d->paramDataDoc = data;
            d->paramTipDoc = tip;
            d->paramNrDoc = nr;
        });
        const TdmAWB::InfoCurier info = dmAWB->getInfoCurier(documente);
        // Clears the single-document params, so values left by an earlier single-document use do
        // not leak into this multi-document run.
        d->paramSecvente.clear();
        d->paramNrDocBaza.clear();
        d->paramUnDocCuScv.clear();
        d->paramGreutateTotala = info.greutateTotala;
        d->paramRamburs = info.valRamburs;
        d->paramDenScurtaAgg = info.denScurtaAgg;
        d->paramModLivrareMarfaDoc = info.modLivrareMarfa;
        d->paramMultiDoc = true;
        d->paramDocumente = info.documente; // with the lines the totals are of
        // Only an mrOk close counts as written for emite.
        emite(documente, [d] { return ui::execModal(d) == ui::mrOk; });
    });
}

void TwAwbMultiDoc::ButtonGenAwbDPDClick()
{
    attempt([&] {
        const QString documente = documenteBifate();
        const TdmAWB::InfoCurier info = dmAWB->getInfoCurier(documente);
        // The DPD dialog gets the totals and the document list from getInfoCurier.
        emite(documente, [&] { return wAwbDpdTrimite->ShowFor(info, info.documente); });
    });
}

void TwAwbMultiDoc::ButtonGenAwbSMDClick()
{
    attempt([&] {
        const QString documente = documenteBifate();
        const TdmAWB::InfoCurier info = dmAWB->getInfoCurier(documente);
        // several documents: no one base document to name
        emite(documente, [&] { return wAwbSamedayTrimite->ShowFor(info, info.documente, QString()); });
    });
}
