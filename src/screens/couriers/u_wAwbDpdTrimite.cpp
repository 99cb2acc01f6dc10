/*
 * Dialog that writes a DPD shipment for the documents it is given. ShowFor stores the courier info
 * and runs ShowModal, which fills the fields through FormShow and then shows the dialog modally.
 * FormShow also checks the recipient's locality against DPD's locality list. "Scrie AWB" runs
 * prepareShipment, which sets m_shipmentUrl and m_shipment, then sends one GET through sending.run
 * and reads the AWB number from the reply. When a reply was received but could not be recorded,
 * the next click skips prepareShipment and only records again. ShowFor returns true only when the
 * dialog closes with mrOk.
 */
#include "screens/couriers/u_wAwbDpdTrimite.h"

#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"
#include "forms/FormKit.h"
#include "services/couriers/DpdReply.h"

#include "platform/net/UrlEncode.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

// Starts null; nothing in this file assigns it.
TwAwbDpdTrimite *wAwbDpdTrimite = nullptr;

namespace {

QLineEdit *newEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Editable with NoInsert: a value typed but not listed is still sent as currentText, yet it is not
// added to the list.
QComboBox *newComboEdit(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    return c;
}

} // namespace

TwAwbDpdTrimite::TwAwbDpdTrimite(QWidget *parent) : AwbShipmentDialog(parent)
{
    setObjectName(QStringLiteral("wAwbDpdTrimite"));
    setWindowTitle(QStringLiteral("AWB (Air Way Bill) DPD"));

    // Runs on conQivGen, which FormShow closes again once the list is loaded.
    dsLocalitateDpd = new data::Query(dmCon->conQivGen, this);
    dsLocalitateDpd->setObjectName(QStringLiteral("dsLocalitateDpd"));
    dsLocalitateDpd->setReadOnly(true);
    // nr_localit_in_judet counts localities that share a name and region, and only then is the
    // municipality appended: two "X" in one region under municipalities A and B become "X (A)" and
    // "X (B)", while a unique "X" stays "X".
    dsLocalitateDpd->setSQL(QStringLiteral(R"sql(
select name, municipality, region, id, countryid, nr_localit_in_judet,
       case when nr_localit_in_judet > 1 then name || ' (' || coalesce(municipality, '') || ')'
            else name end as name_localit_calc
  from (select l.name, l.municipality, l.region, l.id, l.countryid,
               count(*) over (partition by l.name, l.region) as nr_localit_in_judet
          from localitate_dpd l) x
 order by name, region, municipality)sql"));
    dsLocalitateDpd->setFilterCaseInsensitive(true);

    // prepareShipment binds pClientDen and accepts only exactly one matching account row.
    dsFirmaServiciiWebDpd = dmCon->newQuery(this, "dsFirmaServiciiWebDpd", QStringLiteral(R"sql(
select * from firma_servicii_web where firma = 'DPD' and client_den = :pClientDen order by client_id)sql"));

    LinkGridToDataSourcedsLocalitateDpd = new data::DatasetModel(dsLocalitateDpd, this);
    LinkGridToDataSourcedsLocalitateDpd->setReadOnly(true);
    // The computed name comes first because Select copies it into the Localitate box, and that is
    // what prepareShipment matches.
    LinkGridToDataSourcedsLocalitateDpd->setColumns({
        forms::column("name_localit_calc", 190, "name_localit_calc"),
        forms::column("region", 90, "judet"),
        forms::column("municipality", 110, "municipiu"),
        forms::column("name", 110, "localitate"),
    });
    Grid1 = new ui::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setDatasetModel(LinkGridToDataSourcedsLocalitateDpd);

    EditFilterLocalit = newEdit(this, "EditFilterLocalit");
    EditFilterLocalit->setPlaceholderText(QStringLiteral("filter"));
    ButtonSelect = forms::newButton(this, "ButtonSelect", QStringLiteral("Select"));

    DateEditPreluare = new ui::DateEdit(this);
    DateEditPreluare->setObjectName(QStringLiteral("DateEditPreluare"));
    ComboEditIdService =
        newComboEdit(this, "ComboEditIdService", {QStringLiteral("2505"), QStringLiteral("2002"),
                                                  QStringLiteral("2005"), QStringLiteral("2113")});
    ComboEditPlatitorExpeditie = newComboEdit(this, "ComboEditPlatitorExpeditie",
                                              {QStringLiteral("SENDER"), QStringLiteral("RECIPIENT"),
                                               QStringLiteral("THIRD_PARTY")});
    EditNrColete = newEdit(this, "EditNrColete");
    EditGrTotala = newEdit(this, "EditGrTotala");
    EditContinut = newEdit(this, "EditContinut");
    EditModAmbalare = newEdit(this, "EditModAmbalare");
    NumberBoxRamburs = new awb::NumberBox(2, 0, 9999999999.0, this);
    NumberBoxRamburs->setObjectName(QStringLiteral("NumberBoxRamburs"));
    ButtonTrimiteAwb = forms::newButton(this, "ButtonTrimiteAwb", QStringLiteral("Scrie AWB"));
    // With neither default nor auto-default, Enter in a field does not write the AWB.
    ButtonTrimiteAwb->setDefault(false);
    ButtonTrimiteAwb->setAutoDefault(false);

    buildLayout();

    // textEdited fires only on typing, not on setText, so filling the fields from code does not
    // refilter the list.
    connect(EditFilterLocalit, &QLineEdit::textEdited, this,
            ui::guarded([this] { EditFilterLocalitChangeTracking(); }));
    connect(ButtonSelect, &QPushButton::clicked, this, ui::guarded([this] { ButtonSelectClick(); }));
    // It goes through ui::acceptWith with mrOk, the result that ShowFor turns into true.
    connect(ButtonTrimiteAwb, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [this] { ButtonTrimiteAwbClick(); }, ui::mrOk); });
}

// The recipient boxes, EditObservatii and CheckBoxRamburs are members that this file does not
// create; they must already exist when buildLayout runs.
void TwAwbDpdTrimite::buildLayout()
{
    resize(1180, 640);

    auto *recipient = new QGroupBox(QStringLiteral("Destinatar"), this);
    auto *rf = new QFormLayout(recipient);
    rf->addRow(QStringLiteral("*Nume"), EditNumeDestinatar);
    rf->addRow(QStringLiteral("Persoana contact"), EditPersContactDestinatar);
    rf->addRow(QStringLiteral("*Telefon"), EditTelefonDestinatar);
    rf->addRow(QStringLiteral("E-mail"), EditEmail);
    rf->addRow(QStringLiteral("*Judet"), EditJudet);
    rf->addRow(QStringLiteral("*Localitate"), EditLocalitate);
    rf->addRow(QStringLiteral("*Adresa"), EditAdresa);

    auto *localities = new QGroupBox(QStringLiteral("Localitati"), this);
    localities->setObjectName(QStringLiteral("GroupBoxLocalitati"));
    auto *lt = new QHBoxLayout;
    lt->addWidget(EditFilterLocalit, 1);
    lt->addWidget(ButtonSelect);
    auto *ll = new QVBoxLayout(localities);
    ll->addLayout(lt);
    ll->addWidget(Grid1, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(recipient);
    left->addWidget(localities, 1);

    auto *services = new QGroupBox(QStringLiteral("Servicii"), this);
    auto *sl = new QVBoxLayout(services);
    sl->setSpacing(0);
    // These labels only describe the codes; the combo holds the value that is sent.
    for (const char *s : {"2505 - DPD Standard", "2002 - Clasic National", "2005 - Cargo National",
                          "2113 - Clasic National Loco"})
        sl->addWidget(new QLabel(QString::fromLatin1(s), services));

    auto *shipment = new QGroupBox(QStringLiteral("Expeditie"), this);
    auto *sf = new QFormLayout(shipment);
    sf->addRow(QStringLiteral("DataPreluare"), DateEditPreluare);
    sf->addRow(QStringLiteral("*Serviciu"), ComboEditIdService);
    sf->addRow(QString(), services);
    sf->addRow(QStringLiteral("*Platitor"), ComboEditPlatitorExpeditie);
    sf->addRow(QStringLiteral("*Numar colete"), EditNrColete);
    sf->addRow(QStringLiteral("*Greutate totala"), EditGrTotala);
    sf->addRow(QStringLiteral("*Continut"), EditContinut);
    sf->addRow(QStringLiteral("*Mod ambalare"), EditModAmbalare);
    auto *cod = new QHBoxLayout;
    cod->addWidget(CheckBoxRamburs);
    cod->addWidget(NumberBoxRamburs, 1);
    sf->addRow(QString(), cod);
    sf->addRow(QStringLiteral("Observatii"), EditObservatii);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(shipment, 1);

    auto *note = new QLabel(QStringLiteral("* Campuri obligatorii"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(note);
    bottom->addStretch(1);
    bottom->addWidget(ButtonTrimiteAwb);

    QGroupBox *documents = newDocumentsGroup();
    documents->setMaximumHeight(120);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(columns, 1);
    lay->addWidget(documents);
    lay->addLayout(bottom);
}

// FormShow runs before the modal show, so the fields are filled before the dialog appears.
void TwAwbDpdTrimite::ShowModal(const std::function<void(int)> &onClose)
{
    FormShow();
    ui::showModal(this, onClose);
}

bool TwAwbDpdTrimite::ShowFor(const TdmAWB::InfoCurier &info, const QString &documente)
{
    paramGreutateTotala = info.greutateTotala;
    paramRamburs = info.valRamburs;
    paramDenScurtaAgg = info.denScurtaAgg;
    paramDocumente = documente;
    int rezultat = ui::mrNone;
    // rezultat is captured by reference and read after showModal returns, so it holds the close
    // result only if onClose has run by then.
    ShowModal([&](int r) { rezultat = r; });
    return rezultat == ui::mrOk;
}

void TwAwbDpdTrimite::setRambursText(const QString &text)
{
    NumberBoxRamburs->setNumberText(text);
}

void TwAwbDpdTrimite::FormShow()
{
    // Runs first: the locality check below reads the recipient's Localitate and Judet boxes that
    // it fills.
    openDocumentsAndRecipient();
    forms::refreshOrOpen(*dsLocalitateDpd);
    // the list is held here whole; the shared reference server keeps no idle session of ours
    dmCon->conQivGen->close();
    // The model is reloaded after the connection closes, so it shows the rows held in the query.
    LinkGridToDataSourcedsLocalitateDpd->reload();

    // The courier needs the locality as its list spells it: say so now, not at the write.
    const QStringList byName = {QStringLiteral("name"), QStringLiteral("region")};
    const QVariantList typed = {EditLocalitate->text(), EditJudet->text()};
    // Matched on the plain name, not name_localit_calc. So a typed "X" that is listed twice in its
    // region is found here with count 2, but prepareShipment's lookup of "X" fails until Select
    // puts "X (A)" in the box.
    const auto found = lookupRow(*dsLocalitateDpd, byName, typed, {QStringLiteral("nr_localit_in_judet")});
    if (!found)
        ui::showMessage(QStringLiteral("Localitatea negasita"));
    else {
        // Moves the query's current row to the match, and syncToDataset makes the grid show that
        // row.
        dsLocalitateDpd->locate(byName, typed, int(data::LocateOption::CaseInsensitive));
        Grid1->syncToDataset();
        // at(0) is the only extra column asked for, nr_localit_in_judet.
        if (found->at(0).toLongLong() > 1)
            ui::showMessage(QStringLiteral("Localitatea apare de mai multe ori in judet. Selectati localitatea dorita"));
    }

    buildRemarks(QString());

    // These defaults replace whatever was typed the last time the dialog was shown, and the
    // cash-on-delivery box starts checked.
    EditNrColete->setText(QStringLiteral("1"));
    EditGrTotala->setText(awb::numberText(paramGreutateTotala));
    EditContinut->setText(paramDenScurtaAgg);
    EditModAmbalare->setText(QStringLiteral("Cutie carton"));
    CheckBoxRamburs->setChecked(true);
    NumberBoxRamburs->setNumberText(awb::numberText(paramRamburs));
    DateEditPreluare->setDate(QDate::currentDate());
}

void TwAwbDpdTrimite::EditFilterLocalitChangeTracking()
{
    // Filters on the plain name, so "X" lists both "X (A)" and "X (B)".
    forms::setPrefixFilter(*dsLocalitateDpd, QStringLiteral("name"), EditFilterLocalit->text());
    LinkGridToDataSourcedsLocalitateDpd->reload();
}

void TwAwbDpdTrimite::ButtonSelectClick()
{
    if (!forms::hasRow(*dsLocalitateDpd))
        return; // nothing listed, nothing to take
    // Copies the computed name, so a duplicated locality carries its municipality, which is the
    // form prepareShipment matches.
    EditLocalitate->setText(dsLocalitateDpd->fieldByName(QStringLiteral("name_localit_calc")).asString());
    EditJudet->setText(dsLocalitateDpd->fieldByName(QStringLiteral("region")).asString());
}

void TwAwbDpdTrimite::ButtonTrimiteAwbClick()
{
    // A shipment DPD created but could not be recorded is only recorded: no second shipment.
    if (!sending.hasPendingReply())
        prepareShipment();
    else
        m_shipment = {outside::kAwb, QStringLiteral("DPD"), {}, {}, {}};
    // Besides m_shipment, the request and the reply reader are passed; the URL reused on a retry
    // is the one built by the last prepareShipment.
    sending.run(
        *dmCon->conQiv, m_shipment,
        [this](outside::Call &call) {
            call.creating(); // the one request creates the shipment
            // Every field travels in the URL; the GET has no body.
            const net::HttpReply reply = net::Http::get(m_shipmentUrl, {}, courierOptions(QStringLiteral("DPD")));
            // Only a client error is a refusal here; any other status but a success (a redirect
            // not followed, a server's or gateway's) goes on as the status it is.
            net::Http::throwUnlessSuccessOrClientError(reply);
            // Only a client error reaches this line without succeeding: a 404 becomes
            // "StatusCode=404".
            if (!reply.isSuccess())
                throw ui::UserError(QStringLiteral("StatusCode=") + QString::number(reply.status));
            // The body is checked even after a success status.
            if (dpd::isRefusal(reply.body))
                throw ui::UserError(ui::quoteServer(QStringLiteral("Eroare de la DPD= "), reply.body));
            return reply.text();
        },
        [](const QString &reply) {
            // A refusal was told apart above; a success without the shipment number may still
            // have created one.
            const QString awb = memberText(reply, QStringLiteral("id"));
            if (awb.isEmpty())
                throw awb::unreadableReply(QStringLiteral("DPD"), reply);
            return awb;
        });
}

void TwAwbDpdTrimite::prepareShipment()
{
    workOutRecipientName();

    // Returns the site id and country id, used below as site->at(0) and site->at(1).
    const auto site = lookupRow(*dsLocalitateDpd, {QStringLiteral("name_localit_calc"), QStringLiteral("region")},
                                {EditLocalitate->text(), EditJudet->text()},
                                {QStringLiteral("id"), QStringLiteral("countryid")});
    if (!site)
        throw ui::UserError(QStringLiteral("Localitatea (municiplitate) ") + EditLocalitate->text() +
                            QStringLiteral(" nu se gaseste in judetul ") + EditJudet->text() +
                            QStringLiteral(". Alegeti localitatea din nomenclator."));

    // Closed before the parameter is set, so the open that follows binds the new value.
    dsFirmaServiciiWebDpd->close();
    dsFirmaServiciiWebDpd->setParam(QStringLiteral("pClientDen"), QStringLiteral("Vanzari"));
    dsFirmaServiciiWebDpd->open();
    // No account, or more than one, is refused, and the query is closed first.
    if (dsFirmaServiciiWebDpd->recordCount() != 1) {
        dsFirmaServiciiWebDpd->close();
        throw ui::UserError(QStringLiteral("Nu se poate identifica serviciul DPD (tabela FirmaServiciiWeb)"));
    }
    auto account = [this](const char *f) { return dsFirmaServiciiWebDpd->fieldByName(QString::fromLatin1(f)).asString(); };
    const QString user = account("user_name");
    const QString pass = account("user_pass");
    const QString base = account("protocol_transmisie") + QStringLiteral("://") + account("adresa_ip");
    const QString clientDen = account("client_den");
    // The values have been copied into strings, so the query can be closed.
    dsFirmaServiciiWebDpd->close();

    // Sent as typed, but a count or weight that is no number at all is no shipment DPD can take.
    awb::readWhole(EditNrColete->text(), QStringLiteral("Numar colete"));
    awb::readDecimal(EditGrTotala->text(), QStringLiteral("Greutate totala"));

    // Every value is encoded: one typed with "&", "#" or a space would otherwise change the
    // query (a value of letters, digits and - . _ reads the same either way).
    const QList<QPair<QString, QString>> query = {
        {QStringLiteral("username"), user},
        {QStringLiteral("password"), pass},
        {QStringLiteral("service_id"), ComboEditIdService->currentText()},
        {QStringLiteral("cod_amount"), NumberBoxRamburs->text()},
        {QStringLiteral("courierServicePayer"), ComboEditPlatitorExpeditie->currentText()},
        {QStringLiteral("contents"), EditContinut->text()},
        {QStringLiteral("package"), EditModAmbalare->text()},
        {QStringLiteral("recipient_name"), pNumeDestinatarGdpr},
        {QStringLiteral("recipient_contact"), EditPersContactDestinatar->text()},
        {QStringLiteral("recipient_address_country_id"), site->at(1).toString()},
        {QStringLiteral("recipientAddressSiteId"), site->at(0).toString()},
        {QStringLiteral("recipient_address_note"), EditAdresa->text()},
        {QStringLiteral("recipient_private_person"), legalPerson() ? QStringLiteral("False") : QStringLiteral("True")},
        {QStringLiteral("parcelsCount"), EditNrColete->text()},
        {QStringLiteral("totalWeight"), EditGrTotala->text()},
        {QStringLiteral("recipient_phone"), EditTelefonDestinatar->text()},
        {QStringLiteral("pickup_date"), DateEditPreluare->readDate().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("shipment_note"), EditObservatii->text()},
    };
    QStringList pairs;
    // Only the values are encoded, because the keys are fixed text: contents "A&B" is sent as
    // contents=A%26B.
    for (const auto &[key, value] : query)
        pairs << key + u'=' + net::urlEncode(value);
    // The address is the account's protocol, "://" and address, then "/shipment?" and the pairs
    // joined by "&".
    m_shipmentUrl = base + QStringLiteral("/shipment?") + pairs.join(u'&');
    // recorded as sent, whatever the boxes hold when only the recording is tried again; the
    // query without the account's password, for the record
    QString request = m_shipmentUrl;
    // After encoding, the password holds no raw "&", so "&password=p1&service_id=2505" becomes
    // "&password=***&service_id=2505".
    request.replace(QRegularExpression(QStringLiteral("([?&]password=)[^&]*")), QStringLiteral("\\1***"));
    // Stores the service, the account's client_den and the masked request with the shipment that
    // sending.run records.
    m_shipment = shipment(QStringLiteral("DPD"), ComboEditIdService->currentText(), clientDen, request);
}
