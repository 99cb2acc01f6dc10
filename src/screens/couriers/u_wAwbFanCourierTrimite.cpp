/*
 * Builds and runs the Fan Courier AWB dialog for one document or for several given as JSON. The
 * constructor creates queries on dmCon->conQiv, the two grids, the recipient and shipment edits,
 * the lookup buttons and the writer buttons. FormShow resets the dialog and fills it from the
 * param* fields, the chosen account, the service list and the default bank, so those fields must
 * be set before the dialog is shown. A writer click goes through write(), which lets m_sending
 * either record a reply still pending or send a new request. Before sending, write() calls
 * account() and readFields() to check and collect the values, and the reply parser (awbFromReply
 * or the CSV one) pulls out the AWB number.
 */
#include "screens/couriers/u_wAwbFanCourierTrimite.h"

#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"
#include "forms/FormKit.h"
#include "screens/couriers/u_wFanPickLists.h"

#include "platform/data/DatasetModel.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Query.h"
#include "platform/ui/FormShow.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Starts as nullptr; this file reads the pointer but never assigns it.
TwAwbFanCourierTrimite *wAwbFanCourierTrimite = nullptr;

// Compared with service names from fc_tip_serviciu; choosing this service is what fills the
// default bank and ticks cash on delivery.
const QString TwAwbFanCourierTrimite::kContColector = QStringLiteral("Cont Colector");
// Courier name written into each outside::Work that write() hands to m_sending.
const QString TwAwbFanCourierTrimite::kFirma = QStringLiteral("Fan Courier");

namespace {

// The Qt parent owns the edit; only the object name is set here, so callers add it to a layout
// themselves.
QLineEdit *newEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Every query of the dialog runs on dmCon->conQiv and is read-only unless told otherwise; all
// calls in this file keep the default.
data::Query *newQuery(QObject *parent, const char *name, const QString &sql, bool readOnly = true)
{
    auto *q = new data::Query(dmCon->conQiv, parent);
    q->setObjectName(QString::fromLatin1(name));
    q->setSQL(sql);
    q->setReadOnly(readOnly);
    return q;
}

// A closed or empty dataset gives an empty string instead of a field read, so callers get blank
// text rather than an error, e.g. no implicit bank account leaves Banca and IBAN empty.
QString fieldText(const data::Dataset &ds, const char *field)
{
    if (!ds.active() || ds.isEmpty())
        return {};
    return ds.fieldByName(QString::fromLatin1(field)).asString();
}

} // namespace

// FormShow is hooked through ui::onFormShow, so the whole fill reruns each time the dialog is
// shown, not once at construction.
TwAwbFanCourierTrimite::TwAwbFanCourierTrimite(QWidget *parent) : QDialog(parent)
{
    // ---------------------------------------------------------------- FormCreate
    setObjectName(QStringLiteral("wAwbFanCourierTrimite"));
    ui::onFormShow(this, [this] { FormShow(); });
    setWindowTitle(QStringLiteral("AWB (Air Way Bill) Fan Courier"));
    resize(1060, 600);

    // The extra partner column is read in FormShow step 9 as the partner's default delivery mode.
    dsDocPartener = newQuery(this, "dsDocPartener",
                             awb::docPartenerSql({QStringLiteral("partener.mod_livrare_marfa_default")}));
    // Every column listed here is read back by account() from the current row, which is also the
    // row shown in the pickup grid.
    dsFirmaServiciiWeb = newQuery(this, "dsFirmaServiciiWeb",
                                  QStringLiteral("select client_den, client_id, user_name, user_pass,"
                                                 " protocol_transmisie, adresa_ip from firma_servicii_web"
                                                 " where firma = 'Fan Courier' order by client_den"));
    // the chosen account stays chosen across refreshes
    dsFirmaServiciiWeb->setKeyFields({QStringLiteral("client_den"), QStringLiteral("client_id")});
    // Left joins keep one row even when the warehouse has no Fan Courier account; client_den is
    // then null, reads as empty, and no account is preselected.
    dsFirmaServiciiWebImplicit = newQuery(
        this, "dsFirmaServiciiWebImplicit",
        QStringLiteral("select f.client_den from doc"
                       " left join magazie on magazie.magazie = doc.magazie_sursa"
                       " left join firma_servicii_web f on f.eu_punct_lucru = magazie.eu_punct_lucru"
                       " and f.firma = 'Fan Courier'"
                       " where doc.data_doc = :pDataDoc and doc.tip_doc = :pTipDoc and doc.nr_doc = :pNrDoc"
                       " order by f.client_den"));
    // The names fill the service combo, and the same list decides in step 9 which delivery modes
    // can be taken over.
    dsFcTipServiciu = newQuery(this, "dsFcTipServiciu",
                               QStringLiteral("select tip_serviciu from fc_tip_serviciu order by tip_serviciu"));
    // ordered, so that with several accounts marked implicit the same one is always offered
    dsBanca = newQuery(this, "dsBanca",
                       QStringLiteral("select banca, cont_banca from eu_banca where da_nu_implicit"
                                      " order by banca, cont_banca limit 1"));
    // Opened only in multi-document mode, with the JSON of documents as pJson, to list them in the
    // documents grid.
    dsJsonDoc = newQuery(this, "dsJsonDoc", awb::jsonDocSql());
    // All ticked lines are locked, so that a recording under way elsewhere is waited for and
    // its AWB seen; the test on awb stays out of the locking scan (in the aggregate's filter),
    // or rows still without a committed AWB would be skipped without waiting.
    o_awb_api_fan_v2__awb_intern = new data::StoredProc(
        dmCon->conQiv, QStringLiteral("o_awb_api_fan_v2__awb_intern"),
        QStringList{QStringLiteral("pjsondocs"), QStringLiteral("pclientid")} + fanAwbParamNames(),
        this);
    o_awb_api_fan_v2__awb_intern->setObjectName(QStringLiteral("o_awb_api_fan_v2__awb_intern"));

    using C = data::DatasetModel::Column;
    // Only the account name is shown; the credentials in the other columns stay out of the grid.
    LinkGridToDataSourcedsFirmaServiciiWeb = new data::DatasetModel(dsFirmaServiciiWeb, this);
    LinkGridToDataSourcedsFirmaServiciiWeb->setReadOnly(true);
    LinkGridToDataSourcedsFirmaServiciiWeb->setColumns({C{QStringLiteral("client_den"), {}, {}, true, 200}});
    LinkGridToDataSourcedsJsonDoc = new data::DatasetModel(dsJsonDoc, this);
    LinkGridToDataSourcedsJsonDoc->setReadOnly(true);
    // Each column maps a dataset field to its grid title; the grid is read-only, the documents
    // come from the caller's JSON.
    LinkGridToDataSourcedsJsonDoc->setColumns({
        C{QStringLiteral("data_doc"), QStringLiteral("dataDoc"), {}, true, 95},
        C{QStringLiteral("tip_doc"), QStringLiteral("tipDoc"), {}, true, 55},
        C{QStringLiteral("nr_doc"), QStringLiteral("nrDoc"), {}, true, 80},
        C{QStringLiteral("partener"), QStringLiteral("partener"), {}, true, 140},
        C{QStringLiteral("partener_punct_lucru"), QStringLiteral("partenerPL"), {}, true, 110},
        C{QStringLiteral("magazie_punct_lucru"), QStringLiteral("magaziePL"), {}, true, 80},
        C{QStringLiteral("data_cmdc"), QStringLiteral("dataCmdc"), {}, true, 95},
        C{QStringLiteral("nr_cmdc"), QStringLiteral("nrCmdc"), {}, true, 70},
    });

    // ---------------------------------------------------------------- controls
    Label2 = forms::newTitle(this);
    Label2->setObjectName(QStringLiteral("Label2"));

    // The current row of this grid is the account every writer uses, through account().
    GroupBoxLocRidicare = new QGroupBox(QStringLiteral("Selecteaza loc ridicare colete"), this);
    GroupBoxLocRidicare->setObjectName(QStringLiteral("GroupBoxLocRidicare"));
    GridFirmaServiciiWeb =
        ui::newGrid(GroupBoxLocRidicare, "GridFirmaServiciiWeb", LinkGridToDataSourcedsFirmaServiciiWeb);
    (new QVBoxLayout(GroupBoxLocRidicare))->addWidget(GridFirmaServiciiWeb);

    GroupBoxDocumente = new QGroupBox(QStringLiteral("Documente selectate pentru expeditie"), this);
    GroupBoxDocumente->setObjectName(QStringLiteral("GroupBoxDocumente"));
    // The group is shown only in multi-document mode; FormShow hides it for a single document.
    GridJsonDoc = ui::newGrid(GroupBoxDocumente, "GridJsonDoc", LinkGridToDataSourcedsJsonDoc);
    (new QVBoxLayout(GroupBoxDocumente))->addWidget(GridJsonDoc);

    auto *dest = new QGroupBox(QStringLiteral("Destinatar"), this);
    dest->setObjectName(QStringLiteral("GroupBoxDestinatar"));
    EditNumeDestinatar = newEdit(dest, "EditNumeDestinatar");
    EditPersContactDestinatar = newEdit(dest, "EditPersContactDestinatar");
    EditTelefonDestinatar = newEdit(dest, "EditTelefonDestinatar");
    EditFax = newEdit(dest, "EditFax");
    EditEmail = newEdit(dest, "EditEmail");
    EditJudet = newEdit(dest, "EditJudet");
    EditLocalitate = newEdit(dest, "EditLocalitate");
    EditAdresa = newEdit(dest, "EditAdresa");
    // Parented to the dialog, not to the recipient group, because it sits alone in the full-width
    // remarks row below both groups.
    EditObservatii = newEdit(this, "EditObservatii");
    auto *destForm = new QFormLayout(dest);
    // readFields enforces the name and the phone among these starred fields; the name is also
    // trimmed and limited to 50 characters there.
    destForm->addRow(QStringLiteral("Nume * (max. 50)"), EditNumeDestinatar);
    destForm->addRow(QStringLiteral("Persoana contact"), EditPersContactDestinatar);
    destForm->addRow(QStringLiteral("Telefon *"), EditTelefonDestinatar);
    destForm->addRow(QStringLiteral("Fax"), EditFax);
    destForm->addRow(QStringLiteral("E-mail"), EditEmail);
    destForm->addRow(QStringLiteral("Judet *"), EditJudet);
    destForm->addRow(QStringLiteral("Localitate *"), EditLocalitate);
    destForm->addRow(QStringLiteral("Adresa *"), EditAdresa);

    auto *exp = new QGroupBox(QStringLiteral("Expeditie"), this);
    exp->setObjectName(QStringLiteral("GroupBoxExpeditie"));
    ComboBoxTipServiciu = new QComboBox(exp);
    ComboBoxTipServiciu->setObjectName(QStringLiteral("ComboBoxTipServiciu"));
    EditBanca = newEdit(exp, "EditBanca");
    EditIBAN = newEdit(exp, "EditIBAN");
    EditNrPlicuri = newEdit(exp, "EditNrPlicuri");
    EditNrColete = newEdit(exp, "EditNrColete");
    EditGreutateTotala = newEdit(exp, "EditGreutateTotala");
    EditPlataExp = newEdit(exp, "EditPlataExp");
    CheckBoxRamburs = new QCheckBox(QStringLiteral("Ramburs numerar"), exp);
    CheckBoxRamburs->setObjectName(QStringLiteral("CheckBoxRamburs"));
    EditRamburs = newEdit(exp, "EditRamburs");
    EditRestituire = newEdit(exp, "EditRestituire");
    EditPlataTranspRambursLa = newEdit(exp, "EditPlataTranspRambursLa");
    EditValoareDeclarata = newEdit(exp, "EditValoareDeclarata");
    EditContinut = newEdit(exp, "EditContinut");
    // Envelopes and parcels share one form row; the parcels label is a plain QLabel inside it.
    auto *numbers = new QHBoxLayout;
    numbers->addWidget(EditNrPlicuri);
    numbers->addWidget(new QLabel(QStringLiteral("Nr. de colete *"), exp));
    numbers->addWidget(EditNrColete);
    // The amount takes the spare width; CheckBoxRambursChange fills or empties it from the
    // checkbox.
    auto *cod = new QHBoxLayout;
    cod->addWidget(CheckBoxRamburs);
    cod->addWidget(EditRamburs, 1);
    auto *expForm = new QFormLayout(exp);
    expForm->addRow(QStringLiteral("Tip serviciu *"), ComboBoxTipServiciu);
    expForm->addRow(QStringLiteral("Banca"), EditBanca);
    expForm->addRow(QStringLiteral("IBAN"), EditIBAN);
    expForm->addRow(QStringLiteral("Nr. de plicuri *"), numbers);
    expForm->addRow(QStringLiteral("Greutate totala *"), EditGreutateTotala);
    expForm->addRow(QStringLiteral("Plata expeditie la *"), EditPlataExp);
    expForm->addRow(QString(), cod);
    expForm->addRow(QStringLiteral("Restituire"), EditRestituire);
    expForm->addRow(QStringLiteral("Plata transport ramburs la"), EditPlataTranspRambursLa);
    expForm->addRow(QStringLiteral("Valoare declarata"), EditValoareDeclarata);
    expForm->addRow(QStringLiteral("Continut"), EditContinut);

    // Buttons 1 and 2 both open the same locality picker, which fills county and locality
    // together.
    EllipsesEditButton1 = forms::addLookup(EditJudet, "EllipsesEditButton1", [this] { EllipsesEditButton1Click(); });
    EllipsesEditButton2 =
        forms::addLookup(EditLocalitate, "EllipsesEditButton2", [this] { EllipsesEditButton2Click(); });
    EllipsesEditButton3 = forms::addLookup(EditBanca, "EllipsesEditButton3", [this] { EllipsesEditButton3Click(); });
    EllipsesEditButton4 =
        forms::addLookup(EditPlataExp, "EllipsesEditButton4", [this] { EllipsesEditButton4Click(); });
    EllipsesEditButton5 =
        forms::addLookup(EditPlataTranspRambursLa, "EllipsesEditButton5", [this] { EllipsesEditButton5Click(); });
    EllipsesEditButton6 =
        forms::addLookup(EditObservatii, "EllipsesEditButton6", [this] { EllipsesEditButton6Click(); });

    // The only writer offered to the user; it is also the one enabled again on each show.
    ButtonScrieAwbApiSB = forms::newButton(this, "ButtonScrieAwbApiSB", QStringLiteral("Scrie AWB (API)"));
    ButtonScrieAwb = forms::newButton(this, "ButtonScrieAwb", QStringLiteral("Scrie AWB"));
    ButtonScrieAwbV2 = forms::newButton(this, "ButtonScrieAwbV2", QStringLiteral("Scrie AWB V2"));
    ButtonScrieAwbV2Http = forms::newButton(this, "ButtonScrieAwbV2Http", QStringLiteral("Scrie AWB V2 HTTP"));
    ButtonCancel = forms::newButton(this, "ButtonCancel", QStringLiteral("Cancel"));
    // The older writers stay in the form but are never offered.
    ButtonScrieAwb->hide();
    ButtonScrieAwbV2->hide();
    ButtonScrieAwbV2Http->hide();

    // ---------------------------------------------------------------- layout
    auto *top = new QHBoxLayout;
    top->addWidget(GroupBoxLocRidicare, 1);
    top->addWidget(GroupBoxDocumente, 4);
    // The same cap on both groups keeps the two grids level and leaves the height to the edit
    // groups.
    GroupBoxLocRidicare->setMaximumHeight(140);
    GroupBoxDocumente->setMaximumHeight(140);
    auto *middle = new QHBoxLayout;
    middle->addWidget(dest, 1);
    middle->addWidget(exp, 1);
    auto *bottom = new QHBoxLayout;
    auto *note = new QLabel(QStringLiteral("* Campuri obligatorii"), this);
    note->setObjectName(QStringLiteral("LabelObligatorii"));
    bottom->addWidget(note);
    bottom->addStretch(1);
    bottom->addWidget(ButtonScrieAwb);
    bottom->addWidget(ButtonScrieAwbV2);
    bottom->addWidget(ButtonScrieAwbV2Http);
    bottom->addWidget(ButtonScrieAwbApiSB);
    bottom->addWidget(ButtonCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Label2);
    lay->addLayout(top);
    lay->addLayout(middle);
    // the remarks are long: the whole width
    auto *remarks = new QFormLayout;
    remarks->addRow(QStringLiteral("Observatii"), EditObservatii);
    lay->addLayout(remarks);
    lay->addStretch(1);
    lay->addLayout(bottom);

    // ---------------------------------------------------------------- handlers
    connect(ComboBoxTipServiciu, &QComboBox::currentIndexChanged, this,
            ui::guarded([this] { ComboBoxTipServiciuChange(); }));
    connect(CheckBoxRamburs, &QCheckBox::toggled, this, ui::guarded([this] { CheckBoxRambursChange(); }));
    // Each writer click runs inside ui::acceptWith, while Cancel closes the dialog with mrCancel.
    connect(ButtonScrieAwbApiSB, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [this] { ButtonScrieAwbApiSBClick(); }); });
    connect(ButtonScrieAwb, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [this] { ButtonScrieAwbClick(); }); });
    connect(ButtonScrieAwbV2, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [this] { ButtonScrieAwbV2Click(); }); });
    connect(ButtonScrieAwbV2Http, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [this] { ButtonScrieAwbV2HttpClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrCancel); });
}

void TwAwbFanCourierTrimite::FormShow()
{
    // 1. a new shipment: nothing kept from an earlier one
    pAWBnr.clear();
    // Only the CSV writer sets these two, from its parsed reply.
    pAWBtarif.clear();
    // an AWB of these documents the courier accepted but that is not recorded is said now
    const QString note = m_sending.open(*dmCon->conQiv, documents());
    if (!note.isEmpty())
        ui::showMessage(note);
    // Short date for the title and the remarks; the stored context uses the ISO date instead.
    const QString dataDoc = paramDataDoc.toString(data::shortDateFormat());

    // 2. the documents
    if (paramMultiDoc) {
        Label2->setText(QStringLiteral("MultiDocument"));
        // The caller's JSON of documents is passed whole; each row of dsJsonDoc is one document.
        dsJsonDoc->setParam(QStringLiteral("pJson"), paramDocumente);
        forms::refreshOrOpen(*dsJsonDoc);
        GroupBoxDocumente->show();
    } else {
        Label2->setText(paramTipDoc + QStringLiteral(" nr. ") + paramNrDoc + QStringLiteral(" din ") + dataDoc +
                        QStringLiteral("  "));
        GroupBoxDocumente->hide();
    }
    // Lines are pinned only for a single document; in multi mode write() stores paramDocumente in
    // the context instead.
    m_liniiFixate = paramMultiDoc ? QString() : pinnedLines();

    // 3. the services
    forms::refreshOrOpen(*dsFcTipServiciu);
    QStringList services;
    // The list is kept for step 9, which accepts a delivery mode only if it names one of these
    // services.
    for (dsFcTipServiciu->first(); !dsFcTipServiciu->eof(); dsFcTipServiciu->next())
        services << dsFcTipServiciu->fieldByName(QStringLiteral("tip_serviciu")).asString();
    // This blocker lasts to the end of FormShow, so neither clearing the combo nor the selection
    // in step 10 runs ComboBoxTipServiciuChange; steps 12 and 13 do that work explicitly once
    // dsBanca is open.
    const QSignalBlocker blockService(ComboBoxTipServiciu);
    ComboBoxTipServiciu->clear();
    ComboBoxTipServiciu->addItems(services);

    // 4. the account of the document's source warehouse
    dsFirmaServiciiWebImplicit->close();
    dsFirmaServiciiWebImplicit->setParam(QStringLiteral("pDataDoc"), paramDataDoc);
    dsFirmaServiciiWebImplicit->setParam(QStringLiteral("pTipDoc"), paramTipDoc);
    dsFirmaServiciiWebImplicit->setParam(QStringLiteral("pNrDoc"), paramNrDoc);
    dsFirmaServiciiWebImplicit->open();
    // Ordered by client_den, so with several accounts for one work point the alphabetically first
    // is offered.
    const QString implicit = fieldText(*dsFirmaServiciiWebImplicit, "client_den");
    dsFirmaServiciiWebImplicit->close();

    // 5. recipient data and accounts; the default account chosen when there is one
    dsDocPartener->setParam(QStringLiteral("data_doc"), paramDataDoc);
    dsDocPartener->setParam(QStringLiteral("tip_doc"), paramTipDoc);
    dsDocPartener->setParam(QStringLiteral("nr_doc"), paramNrDoc);
    forms::refreshOrOpen(*dsDocPartener);
    forms::refreshOrOpen(*dsFirmaServiciiWeb);
    // An empty name leaves the account grid where the refresh and its key fields left it.
    if (!implicit.isEmpty())
        dsFirmaServiciiWeb->locate({QStringLiteral("client_den")}, {implicit});

    // 6.
    ButtonScrieAwbApiSB->setEnabled(true);

    // 7. the recipient by the address the document ships to
    awb::fillRecipient({EditNumeDestinatar, EditPersContactDestinatar, EditTelefonDestinatar, EditEmail, EditJudet,
                        EditLocalitate, EditAdresa},
                       awb::recipientOf(*dsDocPartener));
    EditFax->clear();

    // 8.
    forms::refreshOrOpen(*dsBanca);

    // 9. the service: the document's delivery mode, the partner's, the invoice rule, else Standard
    const QString partnerMode = fieldText(*dsDocPartener, "mod_livrare_marfa_default");
    // First match wins: a document mode found in the list, then the partner's mode, then Cont
    // Colector for FactCI, else Standard. E.g. empty document mode and partner mode Standard gives
    // Standard; a FactCI whose modes are not in the list gives Cont Colector.
    QString service;
    if (!paramModLivrareMarfaDoc.isEmpty() && services.contains(paramModLivrareMarfaDoc))
        service = paramModLivrareMarfaDoc;
    else if (!partnerMode.isEmpty() && services.contains(partnerMode))
        service = partnerMode;
    else if (paramTipDoc == QStringLiteral("FactCI"))
        service = kContColector;
    else
        service = QStringLiteral("Standard");

    // 10. selected in the list; nothing selected when the list does not hold it
    ComboBoxTipServiciu->setCurrentIndex(ComboBoxTipServiciu->findText(service));

    // 11.
    EditValoareDeclarata->clear();

    // 12. and 13. cash on delivery goes with "Cont Colector"
    {
        // Decided from the computed service, even when the combo could not select it; the blocker
        // keeps the toggle from running CheckBoxRambursChange, and the amount is set just below
        // instead.
        const QSignalBlocker blockCod(CheckBoxRamburs);
        setBankFromDefault(service == kContColector);
        CheckBoxRamburs->setChecked(service == kContColector);
    }
    EditRamburs->setText(CheckBoxRamburs->isChecked() ? awb::numberText(paramRamburs) : QString());

    // 14.
    EditNrPlicuri->setText(QStringLiteral("0"));
    EditNrColete->setText(QStringLiteral("1"));
    EditGreutateTotala->setText(awb::numberText(paramGreutateTotala));
    EditPlataExp->setText(QStringLiteral("Expeditor"));
    EditPlataTranspRambursLa->setText(QStringLiteral("Expeditor"));
    EditContinut->setText(paramDenScurtaAgg);
    // Example: document type FactCI, number 123, order number 45 gives "FactCI nr.123 din <date> /
    // nr.Cmd_C 45".
    EditObservatii->setText(paramTipDoc + QStringLiteral(" nr.") + paramNrDoc + QStringLiteral(" din ") + dataDoc +
                            QStringLiteral(" / nr.Cmd_C ") + paramNrDocBaza);
    // Puts the cursor at the start so long text shows its beginning.
    for (QLineEdit *e : {EditContinut, EditObservatii})
        e->setCursorPosition(0);
    ButtonScrieAwbApiSB->setEnabled(true);
}

// Only the collector service gets the default bank (the single row dsBanca returns); any other
// service clears both edits.
void TwAwbFanCourierTrimite::setBankFromDefault(bool colector)
{
    EditBanca->setText(colector ? fieldText(*dsBanca, "banca") : QString());
    EditIBAN->setText(colector ? fieldText(*dsBanca, "cont_banca") : QString());
}

void TwAwbFanCourierTrimite::ComboBoxTipServiciuChange()
{
    // A cleared selection counts as no collector, so bank and cash on delivery are emptied.
    const bool colector = ComboBoxTipServiciu->currentIndex() >= 0 && chosenService() == kContColector;
    setBankFromDefault(colector);
    // The amount changes only if the tick state changes, through toggled and
    // CheckBoxRambursChange; otherwise the typed amount stays.
    CheckBoxRamburs->setChecked(colector); // a change fills or empties the amount
}

void TwAwbFanCourierTrimite::CheckBoxRambursChange()
{
    // Ticking always puts back the caller's total, and unticking erases whatever was typed.
    EditRamburs->setText(CheckBoxRamburs->isChecked() ? awb::numberText(paramRamburs) : QString());
}

// ---------------------------------------------------------------- pick lists

void TwAwbFanCourierTrimite::pickLocality()
{
    // The picker's current row is read only on OK; any other result leaves county and locality as
    // they were.
    ui::showModal(wLocalitatiFan, [this](int result) {
        if (result != ui::mrOk)
            return;
        EditJudet->setText(fieldText(*wLocalitatiFan->dsLocalitatiFan, "judet"));
        EditLocalitate->setText(fieldText(*wLocalitatiFan->dsLocalitatiFan, "localitate"));
    });
}

void TwAwbFanCourierTrimite::pickPayer(QLineEdit *box)
{
    // Captures the target edit instead of this, so the one picker serves both payer fields.
    ui::showModal(wTipPlata, [box](int result) {
        if (result == ui::mrOk)
            box->setText(fieldText(*wTipPlata->dsTipPlata, "tip_plata"));
    });
}

void TwAwbFanCourierTrimite::EllipsesEditButton1Click() { pickLocality(); }
void TwAwbFanCourierTrimite::EllipsesEditButton2Click() { pickLocality(); }

void TwAwbFanCourierTrimite::EllipsesEditButton3Click()
{
    // A bank picked here overrides the default that setBankFromDefault put in.
    ui::showModal(wEuBanca, [this](int result) {
        if (result != ui::mrOk)
            return;
        EditBanca->setText(fieldText(*wEuBanca->dsEuBanca, "banca"));
        EditIBAN->setText(fieldText(*wEuBanca->dsEuBanca, "cont_banca"));
    });
}

void TwAwbFanCourierTrimite::EllipsesEditButton4Click() { pickPayer(EditPlataExp); }
void TwAwbFanCourierTrimite::EllipsesEditButton5Click() { pickPayer(EditPlataTranspRambursLa); }

void TwAwbFanCourierTrimite::EllipsesEditButton6Click()
{
    ui::showModal(wObservatii, [this](int result) {
        // Appends with "; ", so picking on empty remarks gives a leading "; ".
        if (result == ui::mrOk)
            EditObservatii->setText(EditObservatii->text() + QStringLiteral("; ") +
                                    fieldText(*wObservatii->dsObservatii, "observatie"));
    });
}

// ---------------------------------------------------------------- writing

TwAwbFanCourierTrimite::Account TwAwbFanCourierTrimite::account() const
{
    // Refused before any value is read, so a write never starts without an account.
    if (!dsFirmaServiciiWeb->active() || dsFirmaServiciiWeb->isEmpty())
        throw ui::UserError(QStringLiteral("Nu exista niciun cont Fan Courier (loc ridicare colete)."));
    const data::Dataset &ds = *dsFirmaServiciiWeb;
    return {fieldText(ds, "client_id"),           fieldText(ds, "client_den"), fieldText(ds, "user_name"),
            fieldText(ds, "user_pass"),           fieldText(ds, "protocol_transmisie"),
            fieldText(ds, "adresa_ip")};
}

QString TwAwbFanCourierTrimite::chosenService() const
{
    // An empty string means no service is selected; readFields refuses that when it checks.
    return ComboBoxTipServiciu->currentIndex() < 0 ? QString() : ComboBoxTipServiciu->currentText();
}

// With checks false only the number parsing can refuse; the service, weight, amount, name and
// phone checks are skipped.
FanAwbFields TwAwbFanCourierTrimite::readFields(bool checks)
{
    FanAwbFields f;
    f.tipServiciu = chosenService();
    if (checks && f.tipServiciu.isEmpty())
        throw ui::UserError(QStringLiteral("Alegeti tipul serviciului."));
    f.banca = EditBanca->text();
    f.iban = EditIBAN->text();

    // numbers that do not read are refused: nothing undefined or silently 0 is sent
    f.nrPlicuri = awb::readWhole(EditNrPlicuri->text(), QStringLiteral("Nr. de plicuri"));
    f.nrColete = awb::readWhole(EditNrColete->text(), QStringLiteral("Nr. de colete"));
    f.greutate = awb::readDecimal(EditGreutateTotala->text(), QStringLiteral("Greutate totala"));
    if (checks && f.greutate == 0)
        throw ui::UserError(QStringLiteral("Greutatea nu poate fi egala cu 0, trebuie minim 0.1"));
    // Tested before the amount is parsed, so an empty amount under Cont Colector gives this
    // message, not a parse error.
    if (checks && f.tipServiciu == kContColector && EditRamburs->text().trimmed().isEmpty())
        throw ui::UserError(QStringLiteral("Trebuie sa completati valoare ramburs"));
    f.ramburs = awb::readDecimal(EditRamburs->text(), QStringLiteral("Ramburs numerar"));
    f.valoareDeclarata = awb::readDecimal(EditValoareDeclarata->text(), QStringLiteral("Valoare declarata"));

    // Payers are sent in lower case, e.g. "Expeditor" becomes "expeditor".
    f.plataExpeditie = EditPlataExp->text().toLower();
    f.plataRambursLa = EditPlataTranspRambursLa->text().toLower();

    // Kept in a member as well as returned; 50 is the limit the name label states.
    pNumeDestinatarGdpr =
        awb::numeDestinatarGdpr(EditNumeDestinatar->text(), awb::isLegalPerson(*dsDocPartener), 50);
    if (checks && pNumeDestinatarGdpr.isEmpty())
        throw ui::UserError(QStringLiteral("Completati numele destinatarului (inaintea oricarei paranteze)."));
    if (checks && EditTelefonDestinatar->text().trimmed().isEmpty())
        throw ui::UserError(QStringLiteral("Trebuie completat numarul de telefon"));

    // The processed name is what travels, not the raw edit text.
    f.numeDestinatar = pNumeDestinatarGdpr;
    f.persoanaContact = EditPersContactDestinatar->text();
    f.telefon = EditTelefonDestinatar->text();
    f.fax = EditFax->text();
    f.email = EditEmail->text();
    f.judet = EditJudet->text();
    f.localitate = EditLocalitate->text();
    f.strada = EditAdresa->text();
    f.restituire = EditRestituire->text();
    f.observatii = EditObservatii->text();
    f.continut = EditContinut->text();
    return f;
}

// Examples: {"response":[{"awbNumber":123}]} gives "123"; {"status":"error"} is a refusal;
// {"foo":1} is an unreadable reply. Only the first element of response is read.
QString TwAwbFanCourierTrimite::awbFromReply(const QString &reply)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply.toUtf8());
    const QJsonObject top = doc.object();
    const QJsonValue response = top.value(QStringLiteral("response"));
    if (!response.isArray() || response.toArray().isEmpty()) {
        // a failure the courier states is a refusal; a reply that does not read as its answer
        // says nothing of what it created: unknown
        const QJsonValue status = top.value(QStringLiteral("status"));
        if (top.contains(QStringLiteral("errors")) || top.contains(QStringLiteral("error")) ||
            (status.isString() && status.toString() != QLatin1String("success")))
            throw ui::UserError(ui::quoteServer(QStringLiteral("Eroare="), reply));
        throw awb::unreadableReply(QStringLiteral("FAN Courier"), reply);
    }
    const QJsonValue first = response.toArray().at(0);
    const QJsonObject element = first.toObject();
    const QString elementText = first.isObject()
                                    ? QString::fromUtf8(QJsonDocument(element).toJson(QJsonDocument::Compact))
                                    : reply;
    if (!element.contains(QStringLiteral("awbNumber"))) {
        if (element.contains(QStringLiteral("errors")))
            throw ui::UserError(QStringLiteral("Eroare=") + elementText);
        throw awb::unreadableReply(QStringLiteral("FAN Courier"), reply);
    }
    const QJsonValue nr = element.value(QStringLiteral("awbNumber"));
    // The courier may answer null or the string "null"; both are refused.
    if (nr.isNull() || nr.toString() == QStringLiteral("null"))
        throw ui::UserError(QStringLiteral("Eroare, AWB este null, ") + elementText);
    // a number is taken with all its digits
    const QString text = nr.isDouble() ? QString::number(nr.toDouble(), 'f', 0) : nr.toVariant().toString();
    if (text.trimmed().isEmpty())
        throw ui::UserError(QStringLiteral("Eroare=") + elementText);
    return text;
}

QString TwAwbFanCourierTrimite::linesAlreadySent()
{
    // Asks the database which of the ticked sequences of this document already carry an AWB.
    return dmAWB->liniiCuAwb(paramDataDoc, paramTipDoc, paramNrDoc, paramSecvente);
}

namespace {

// Any non-empty list stops the write before a request is built.
void refuseTakenLines(const QString &taken)
{
    // Each line travels once: another user's AWB for the same lines is not overwritten.
    if (!taken.isEmpty())
        throw ui::UserError(QStringLiteral("Pozitiile %1 au primit intre timp AWB. "
                                           "Inchideti fereastra si alegeti din nou pozitiile.")
                                .arg(taken));
}

} // namespace

QString TwAwbFanCourierTrimite::pinnedLines() const
{
    // The line picker's list names each line with what it was when the weight and cash on
    // delivery were added up; ticked numbers alone are pinned to what the lines are now.
    QString list = paramUnDocCuScv;
    // Kept only when it names exactly this one document; otherwise the list is rebuilt from the
    // ticked sequence numbers.
    if (list.isEmpty() ||
        outside::keysOfJson(list) != QList<outside::DocKey>{{paramDataDoc, paramTipDoc, paramNrDoc}})
        list = TdmAWB::tickedLinesList(paramDataDoc.toString(Qt::ISODate), paramTipDoc, paramNrDoc, paramSecvente);
    return dmAWB->pinLines(list);
}

QList<outside::DocKey> TwAwbFanCourierTrimite::documents() const
{
    // In multi mode every document named in the JSON counts; otherwise only the dialog's own
    // document.
    if (paramMultiDoc)
        return outside::keysOfJson(paramDocumente);
    return {{paramDataDoc, paramTipDoc, paramNrDoc}};
}

void TwAwbFanCourierTrimite::write(const std::function<awb::AwbSending::Send()> &prepare,
                                   const std::function<QString(const QString &)> &awbOf)
{
    // An AWB the courier created but that is not recorded is only recorded: no second AWB.
    outside::Work work{outside::kAwb, kFirma, {}, {}, {}};
    awb::AwbSending::Send send;
    if (!m_sending.hasPendingReply()) {
        // Runs first because prepare validates, throwing before anything is sent, and sets
        // m_sentService and m_sentClientDen, which the context below reads.
        send = prepare();
        work.documents = documents();
        work.context = QJsonObject{{QStringLiteral("multi"), paramMultiDoc},
                                   {QStringLiteral("documente"), paramMultiDoc ? paramDocumente : m_liniiFixate},
                                   {QStringLiteral("dataDoc"), paramDataDoc.toString(Qt::ISODate)},
                                   {QStringLiteral("tipDoc"), paramTipDoc},
                                   {QStringLiteral("nrDoc"), paramNrDoc},
                                   {QStringLiteral("secvente"), paramSecvente},
                                   {QStringLiteral("tipAwb"), m_sentService},
                                   {QStringLiteral("locEmitere"), m_sentClientDen}};
        work.request = QStringLiteral("%1, serviciu %2").arg(m_sentClientDen, m_sentService);
    }
    // Disabled only after run returns; an exception from prepare or run leaves the button active
    // for another try.
    m_sending.run(*dmCon->conQiv, work, send, awbOf);
    ButtonScrieAwbApiSB->setEnabled(false);
}

void TwAwbFanCourierTrimite::ButtonScrieAwbApiSBClick()
{
    write(
        [this]() -> awb::AwbSending::Send {
            const Account a = account();
            const FanAwbFields f = readFields(true);
            if (!paramMultiDoc)
                refuseTakenLines(linesAlreadySent());
            m_sentService = f.tipServiciu;
            m_sentClientDen = a.clientDen;
            // Account and fields are copied into the send, so it does not depend on the edits
            // after prepare returns.
            return [a, f](outside::Call &call) {
                // The API host comes from TfmxProcAWB; the account's adresa_ip is not used by this
                // writer.
                const QString url = a.protocol + QStringLiteral("://") + TfmxProcAWB::fanCourierApiHost();
                return fmxProcAWB->fncFanCourierScrieAWBApi(
                    a.clientId, a.userName, a.userPass, url, f.tipServiciu, f.banca, f.iban, f.plataExpeditie,
                    f.plataRambursLa, f.observatii, f.continut, f.numeDestinatar, f.persoanaContact, f.telefon,
                    f.email, f.judet, f.localitate, f.strada, QString(), QString(), f.restituire, QString(),
                    QString(), f.nrPlicuri, f.nrColete, f.greutate, f.ramburs, f.valoareDeclarata, f.inaltime,
                    f.latime, f.lungime, [&] { call.creating(); });
            };
        },
        &awbFromReply);
}

void TwAwbFanCourierTrimite::ButtonScrieAwbClick()
{
    write(
        [this]() -> awb::AwbSending::Send {
            const Account a = account();
            const FanAwbFields f = readFields(false);
            m_sentService = f.tipServiciu;
            m_sentClientDen = a.clientDen;
            return [a, f](outside::Call &call) {
                // Marks creation before the request, whereas the API writer hands call.creating()
                // to the send function.
                call.creating();
                return fmxProcAWB->fncFanCourierScrieAWB(a.clientId, a.userName, a.userPass,
                                                         a.protocol + QStringLiteral("://") + a.adresaIp, f);
            };
        },
        [this](const QString &reply) {
            // The CSV reply yields both the AWB and the tariff; the AWB is returned for recording.
            const FanCsvAwb made = fanCsvImportAwb(reply);
            pAWBnr = made.awb;
            pAWBtarif = made.tarif;
            return pAWBnr;
        });
}

void TwAwbFanCourierTrimite::ButtonScrieAwbV2Click()
{
    write(
        [this]() -> awb::AwbSending::Send {
            const Account a = account();
            const FanAwbFields f = readFields(true);
            m_sentService = f.tipServiciu;
            m_sentClientDen = a.clientDen;
            return [a, f](outside::Call &call) {
                const QString url = a.protocol + QStringLiteral("://") + TfmxProcAWB::fanCourierApiHost();
                // The token is fetched before creation is marked, so a token failure happens
                // before the creation step.
                fmxProcAWB->GetToken(url, a.userName, a.userPass);
                call.creating();
                return fmxProcAWB->fncFanCourierScrieAWB_V2(a.clientId, url, f);
            };
        },
        &awbFromReply);
}

void TwAwbFanCourierTrimite::ButtonScrieAwbV2HttpClick()
{
    // Runs the stored procedure directly, outside write() and m_sending, with the unchecked field
    // reading.
    const Account a = account();
    const FanAwbFields f = readFields(false);
    data::StoredProc *p = o_awb_api_fan_v2__awb_intern;
    // Multi mode sends the documents JSON; a single document sends the line picker's list as
    // given.
    p->setParam(QStringLiteral("pjsondocs"), paramMultiDoc ? paramDocumente : paramUnDocCuScv);
    p->setParam(QStringLiteral("pclientid"), a.clientId);
    // this writer takes no cost centre, options, street number or postal code
    FanAwbFields g = f;
    g.centruCost.clear();
    g.optiuni.clear();
    g.nr.clear();
    g.codPostal.clear();
    setFanAwbParams(p, g, g.localitate);
    try {
        p->execute();
    } catch (const std::exception &e) {
        // the dialog stays open: nothing was created or recorded
        throw ui::UserError(QStringLiteral("Eroare : ") + ui::errorText(e), ui::errorDetails(e));
    }
    // Reached only when execute succeeded, since a failure is rethrown above.
    ButtonScrieAwbApiSB->setEnabled(false);
}
