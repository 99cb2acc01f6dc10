/*
 * Sameday shipment dialog on top of AwbShipmentDialog. ShowFor stores the totals and documents,
 * then ShowModal runs FormShow to load the pickup accounts and localities and prefill the boxes.
 * The write button runs ButtonScrieAwbClick, which calls prepareShipment to check the boxes and
 * build m_form and m_shipment, unless a reply is still pending. sending.run then logs in, posts
 * the multipart form to /api/awb and hands the reply to a parser for the AWB number. m_form and
 * m_shipment are the state shared between preparing and sending.
 */
#include "screens/couriers/u_wAwbSamedayTrimite.h"

#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"
#include "forms/FormKit.h"
#include "services/couriers/u_fmxProcAWB.h"

#include "platform/net/Multipart.h"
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
#include <QVBoxLayout>

#include <cmath>

TwAwbSamedayTrimite *wAwbSamedayTrimite = nullptr;

namespace {

// Written to LabelTipDestinatar by FormShow and compared against it by prepareShipment; both sides
// must use this same text.
const QString kPersoanaJuridica = QStringLiteral("Persoana juridica");

QLineEdit *newEdit(QWidget *parent, const char *name, const QString &prompt = {})
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(prompt);
    return e;
}

// Editable with NoInsert, so typed text is kept in the box but never added to the items; codeOf
// maps such text to an empty code.
QComboBox *newComboEdit(QWidget *parent, const char *name, const QStringList &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    return c;
}

awb::NumberBox *newNumberBox(QWidget *parent, const char *name, double min, double max, int decimals)
{
    auto *b = new awb::NumberBox(decimals, min, max, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The code Sameday expects for a list's text; a text typed that is no item gives nothing.
QString codeOf(const QString &text, const QList<QPair<QString, QString>> &codes)
{
    // Exact, case-sensitive match, and the first match wins. With the service list, "24H" gives
    // "7" but "24h" gives nothing.
    for (const auto &[item, code] : codes)
        if (text == item)
            return code;
    return {};
}

QString number(double v)
{
    return awb::numberText(v);
}

} // namespace

TwAwbSamedayTrimite::TwAwbSamedayTrimite(QWidget *parent) : AwbShipmentDialog(parent)
{
    setObjectName(QStringLiteral("wAwbSamedayTrimite"));
    setWindowTitle(QStringLiteral("AWB (Air Way Bill) SAMEDAY"));

    dsLocalitateSmd = new data::Query(dmCon->conQivGen, this);
    dsLocalitateSmd->setObjectName(QStringLiteral("dsLocalitateSmd"));
    dsLocalitateSmd->setReadOnly(true);
    // localitate_calc adds the superior locality in brackets only when the same name appears more
    // than once in one county. Two "X" rows in one county become "X (A)" and "X (B)", while a
    // single one stays "X". This calculated name is what Select copies and what prepareShipment
    // looks up.
    dsLocalitateSmd->setSQL(QStringLiteral(R"sql(
select l.localitate, l.cod_judet, l.localitate_sup, l.id_localitate, l.cod_postal, l.judet, l.id_judet,
       case when count(*) over (partition by l.localitate, l.judet) > 1
            then l.localitate || ' (' || coalesce(l.localitate_sup, '') || ')'
            else l.localitate end as localitate_calc
  from localitate_smd l
 order by l.localitate, l.cod_judet, l.localitate_sup)sql"));
    // Lets the prefix filters of the two filter boxes ignore case.
    dsLocalitateSmd->setFilterCaseInsensitive(true);

    // Every Sameday account is a pickup point; the one of the source warehouse's work point first.
    dsFirmaServiciiWeb = dmCon->newQuery(this, "dsFirmaServiciiWeb", QStringLiteral(R"sql(
select f.client_den, f.client_id, f.user_name, f.user_pass, f.protocol_transmisie, f.adresa_ip, f.id_eu,
       coalesce(f.eu_punct_lucru = m.eu_punct_lucru, false) as implicit
  from doc d
  left join magazie m on m.magazie = d.magazie_sursa
  join firma_servicii_web f on f.firma = 'SameDay'
 where d.data_doc = :pDataDoc and d.tip_doc = :pTipDoc and d.nr_doc = :pNrDoc
 order by implicit desc, f.client_den)sql"));

    // Shows only client_den. The current row supplies the pickup point (client_id), the contact
    // (id_eu) and the account name recorded with the shipment.
    LinkGridToDataSourcedsFirmaServiciiWeb = new data::DatasetModel(dsFirmaServiciiWeb, this);
    LinkGridToDataSourcedsFirmaServiciiWeb->setReadOnly(true);
    LinkGridToDataSourcedsFirmaServiciiWeb->setColumns({forms::column("client_den", 250, "client_den")});
    Grid1 = new ui::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setDatasetModel(LinkGridToDataSourcedsFirmaServiciiWeb);

    LinkGridToDataSourcedsLocalitateSmd = new data::DatasetModel(dsLocalitateSmd, this);
    LinkGridToDataSourcedsLocalitateSmd->setReadOnly(true);
    LinkGridToDataSourcedsLocalitateSmd->setColumns({
        forms::column("localitate_calc", 200, "localitate"),
        forms::column("judet", 120, "judet"),
        forms::column("id_localitate", 90, "id_localitate"),
        forms::column("id_judet", 70, "id_judet"),
    });
    Grid3 = new ui::Grid(this);
    Grid3->setObjectName(QStringLiteral("Grid3"));
    Grid3->setDatasetModel(LinkGridToDataSourcedsLocalitateSmd);

    LabelTipDestinatar = new QLabel(this);
    LabelTipDestinatar->setObjectName(QStringLiteral("LabelTipDestinatar"));
    EditFilterLocalit = newEdit(this, "EditFilterLocalit", QStringLiteral("filter localitati"));
    EditFilterJud = newEdit(this, "EditFilterJud", QStringLiteral("filter judete"));
    ButtonLocalitSelect = forms::newButton(this, "ButtonLocalitSelect", QStringLiteral("Select"));
    // The items map to the service codes in prepareShipment: "24H" to 7 and "Retur Standard" to
    // 10.
    ComboEditServiciu = newComboEdit(this, "ComboEditServiciu", {QStringLiteral("24H"), QStringLiteral("Retur Standard")});
    ComboEditTipPachet = newComboEdit(this, "ComboEditTipPachet",
                                      {QStringLiteral("Colet"), QStringLiteral("Plic"), QStringLiteral("Colet mare")});
    // Parcel count from 1 to 100 with no decimals; total weight from 0 to 100 with two decimals.
    NumberBoxNrColete = newNumberBox(this, "NumberBoxNrColete", 1, 100, 0);
    NumberBoxGrTotala = newNumberBox(this, "NumberBoxGrTotala", 0, 100, 2);
    ComboEditPlataExpeditie = newComboEdit(this, "ComboEditPlataExpeditie", {QStringLiteral("Expeditor")});
    NumberBoxRamburs = newNumberBox(this, "NumberBoxRamburs", 0, 9999999999.0, 2);
    NumberBoxValAsigurata = newNumberBox(this, "NumberBoxValAsigurata", 0, 9999999999.0, 2);
    ButtonScrieAwb = forms::newButton(this, "ButtonScrieAwb", QStringLiteral("Scrie AWB"));
    // The button does not take the default-button role when it gets focus.
    ButtonScrieAwb->setAutoDefault(false);
    NumberBoxNrColete->setValue(1);
    NumberBoxValAsigurata->setValue(0);

    buildLayout();

    connect(EditFilterLocalit, &QLineEdit::textEdited, this,
            ui::guarded([this] { EditFilterLocalitChangeTracking(); }));
    connect(EditFilterJud, &QLineEdit::textEdited, this, ui::guarded([this] { EditFilterJudChangeTracking(); }));
    connect(ButtonLocalitSelect, &QPushButton::clicked, this, ui::guarded([this] { ButtonLocalitSelectClick(); }));
    // Runs the write under ui::acceptWith with mrOk; ShowFor returns true only when the dialog
    // closes with mrOk.
    connect(ButtonScrieAwb, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [this] { ButtonScrieAwbClick(); }, ui::mrOk); });
}

void TwAwbSamedayTrimite::buildLayout()
{
    resize(1180, 650);

    auto *recipient = new QGroupBox(QStringLiteral("Destinatar"), this);
    auto *rf = new QFormLayout(recipient);
    rf->addRow(QStringLiteral("*Nume"), EditNumeDestinatar);
    rf->addRow(QStringLiteral("*Tip destinatar"), LabelTipDestinatar);
    rf->addRow(QStringLiteral("*Persoana contact"), EditPersContactDestinatar);
    rf->addRow(QStringLiteral("*Telefon"), EditTelefonDestinatar);
    rf->addRow(QStringLiteral("E-mail"), EditEmail);
    rf->addRow(QStringLiteral("*Judet"), EditJudet);
    rf->addRow(QStringLiteral("*Localitate"), EditLocalitate);
    rf->addRow(QStringLiteral("*Adresa"), EditAdresa);

    auto *localities = new QGroupBox(QStringLiteral("Localitati/Judete"), this);
    localities->setObjectName(QStringLiteral("GroupBoxLocalitati"));
    auto *lt = new QHBoxLayout;
    lt->addWidget(EditFilterLocalit, 1);
    lt->addWidget(EditFilterJud, 1);
    lt->addWidget(ButtonLocalitSelect);
    auto *ll = new QVBoxLayout(localities);
    ll->addLayout(lt);
    ll->addWidget(Grid3, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(recipient);
    left->addWidget(localities, 1);

    auto *pickup = new QGroupBox(QStringLiteral("Selecteaza loc ridicare colete"), this);
    pickup->setObjectName(QStringLiteral("GroupBoxLocRidicare"));
    auto *pl = new QVBoxLayout(pickup);
    pl->addWidget(Grid1);
    // Keeps the account list small so the shipment boxes get the room.
    Grid1->setMaximumHeight(120);

    auto *shipment = new QGroupBox(QStringLiteral("Expeditie"), this);
    auto *sf = new QFormLayout(shipment);
    sf->addRow(QStringLiteral("*Tip serviciu"), ComboEditServiciu);
    sf->addRow(QStringLiteral("*Tip pachet"), ComboEditTipPachet);
    sf->addRow(QStringLiteral("*Numar colete"), NumberBoxNrColete);
    sf->addRow(QStringLiteral("Greutate totala"), NumberBoxGrTotala);
    sf->addRow(QStringLiteral("*Plata expeditiei la"), ComboEditPlataExpeditie);
    auto *cod = new QHBoxLayout;
    // The checkbox comes from the base dialog; only its label and position are set here.
    CheckBoxRamburs->setText(QStringLiteral("*Ramburs"));
    cod->addWidget(CheckBoxRamburs);
    cod->addWidget(NumberBoxRamburs, 1);
    sf->addRow(QString(), cod);
    sf->addRow(QStringLiteral("*Valoare asigurata"), NumberBoxValAsigurata);
    sf->addRow(QStringLiteral("Observatii"), EditObservatii);

    auto *right = new QVBoxLayout;
    right->addWidget(pickup);
    right->addWidget(shipment, 1);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto *note = new QLabel(QStringLiteral("* Campuri obligatorii"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(note);
    bottom->addStretch(1);
    bottom->addWidget(ButtonScrieAwb);

    QGroupBox *documents = newDocumentsGroup();
    documents->setMaximumHeight(120);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(columns, 1);
    lay->addWidget(documents);
    lay->addLayout(bottom);
}

void TwAwbSamedayTrimite::ShowModal(const std::function<void(int)> &onClose)
{
    // FormShow runs before the dialog appears, so the params must be set before this call.
    FormShow();
    ui::showModal(this, onClose);
}

bool TwAwbSamedayTrimite::ShowFor(const TdmAWB::InfoCurier &info, const QString &documente, const QString &nrDocBaza)
{
    paramGreutateTotala = info.greutateTotala;
    paramRamburs = info.valRamburs;
    paramDocumente = documente;
    paramNrDocBaza = nrDocBaza;
    // rezultat stays mrNone, and the result is false, unless onClose runs before ShowModal
    // returns.
    int rezultat = ui::mrNone;
    ShowModal([&](int r) { rezultat = r; });
    return rezultat == ui::mrOk;
}

void TwAwbSamedayTrimite::setRambursText(const QString &text)
{
    NumberBoxRamburs->setNumberText(text);
}

double TwAwbSamedayTrimite::parcelWeight(double total, int parcels)
{
    // The share per parcel is rounded half up on its nine-decimal text; the sign is set aside with
    // abs and restored by copysign. For 10 over 3, q is 3.333333333, the digits give 333, the
    // third decimal 3 adds nothing, and the result is 3.33. For 5.01 over 2, 2.505000000 gives
    // 250, the third decimal 5 adds one, and the result is 2.51.
    const double q = total / parcels;
    // Rounded on the decimal text, so 1.005 goes to 1.01 although its binary value is a hair
    // below.
    const QString s = QString::number(std::abs(q), 'f', 9);
    const qsizetype dot = s.indexOf(u'.');
    qint64 hundredths = (s.left(dot) + s.mid(dot + 1, 2)).toLongLong();
    if (s.at(dot + 3) >= u'5')
        ++hundredths;
    return std::copysign(double(hundredths) / 100.0, q);
}

void TwAwbSamedayTrimite::FormShow()
{
    // clear() does not emit textEdited, so the filter is dropped here explicitly rather than
    // through the filter handlers.
    dsLocalitateSmd->setFiltered(false);
    EditFilterLocalit->clear();
    EditFilterJud->clear();

    // Must come first: it positions dsJsonDoc, whose current data_doc, tip_doc and nr_doc pick the
    // source warehouse for the account query.
    openDocumentsAndRecipient();
    dsFirmaServiciiWeb->setParam(QStringLiteral("pDataDoc"), dsJsonDoc->fieldByName(QStringLiteral("data_doc")).value());
    dsFirmaServiciiWeb->setParam(QStringLiteral("pTipDoc"), dsJsonDoc->fieldByName(QStringLiteral("tip_doc")).value());
    dsFirmaServiciiWeb->setParam(QStringLiteral("pNrDoc"), dsJsonDoc->fieldByName(QStringLiteral("nr_doc")).value());
    forms::refreshOrOpen(*dsFirmaServiciiWeb);
    // The query orders the matching account first, so the first row is the preselected pickup
    // point.
    dsFirmaServiciiWeb->first();
    LinkGridToDataSourcedsFirmaServiciiWeb->reload();
    Grid1->syncToDataset();
    forms::refreshOrOpen(*dsLocalitateSmd);
    // the list is held here whole; the shared reference server keeps no idle session of ours
    dmCon->conQivGen->close();
    LinkGridToDataSourcedsLocalitateSmd->reload();

    // legalPerson comes from the base dialog; the label text is what prepareShipment later tests.
    LabelTipDestinatar->setText(legalPerson() ? kPersoanaJuridica : QStringLiteral("Persoana fizica"));

    // Builds the remarks from the base document number, which ShowFor may pass empty for several
    // documents.
    buildRemarks(paramNrDocBaza);

    NumberBoxGrTotala->setNumberText(number(paramGreutateTotala));
    NumberBoxRamburs->setNumberText(number(paramRamburs));
    // After the remarks the list stands on its last document, which decides.
    const bool deliveryNote = dsJsonDoc->fieldByName(QStringLiteral("tip_doc")).asString() == QLatin1String("AVZ_C");
    // A document of type AVZ_C gets no cash on delivery: the box is unticked and emptied. Any
    // other type is ticked with paramRamburs.
    CheckBoxRamburs->setChecked(!deliveryNote);
    NumberBoxRamburs->setNumberText(deliveryNote ? QString() : number(paramRamburs));
}

void TwAwbSamedayTrimite::EditFilterLocalitChangeTracking()
{
    // Filters on the plain localitate column, not localitate_calc, and each user edit reapplies
    // the prefix.
    forms::setPrefixFilter(*dsLocalitateSmd, QStringLiteral("localitate"), EditFilterLocalit->text());
    LinkGridToDataSourcedsLocalitateSmd->reload();
}

void TwAwbSamedayTrimite::EditFilterJudChangeTracking()
{
    forms::setPrefixFilter(*dsLocalitateSmd, QStringLiteral("judet"), EditFilterJud->text());
    LinkGridToDataSourcedsLocalitateSmd->reload();
}

void TwAwbSamedayTrimite::ButtonLocalitSelectClick()
{
    // Without a current row, the recipient boxes stay as they are.
    if (!forms::hasRow(*dsLocalitateSmd))
        return; // nothing listed, nothing to take
    // The calculated name is copied because it is the exact text that prepareShipment looks up.
    EditLocalitate->setText(dsLocalitateSmd->fieldByName(QStringLiteral("localitate_calc")).asString());
    EditJudet->setText(dsLocalitateSmd->fieldByName(QStringLiteral("judet")).asString());
}

void TwAwbSamedayTrimite::ButtonScrieAwbClick()
{
    // A shipment Sameday created but could not be recorded is only recorded: no second shipment.
    if (!sending.hasPendingReply())
        prepareShipment();
    else
        m_shipment = {outside::kAwb, QStringLiteral("SameDay"), {}, {}, {}};
    // With a pending reply, nothing is prepared again: m_shipment carries only the courier, and
    // the posted form is never rebuilt. Otherwise the send lambda posts m_form and the second
    // lambda reads the AWB number from the reply.
    sending.run(
        *dmCon->conQiv, m_shipment,
        [this](outside::Call &call) {
            fmxProcAWB->GetTokenSameDay(); // a failed login sent nothing
            call.creating();
            // The token fetched just above goes in the X-AUTH-TOKEN header, and m_form is the body
            // built by prepareShipment.
            const net::HttpReply reply =
                net::Http::post(fmxProcAWB->vBaseUrlSameDay + QStringLiteral("/api/awb"),
                                {{"X-AUTH-TOKEN", fmxProcAWB->vTokenSameDay.toUtf8()}}, m_form,
                                courierOptions(QStringLiteral("Sameday")));
            // Only a client error is a refusal here; any other status but a success (a redirect
            // not followed, a server's or gateway's) goes on as the status it is, and any success
            // is read for the AWB it names.
            net::Http::throwUnlessSuccessOrClientError(reply);
            // After the call above, only a success or a client error remains, so this branch is a
            // 4xx. For example, 400 gives "Error Message, StatusCode = 400".
            if (!reply.isSuccess())
                throw ui::UserError(QStringLiteral("Error Message, StatusCode = ") + QString::number(reply.status));
            return reply.text();
        },
        [](const QString &reply) {
            // "created" without the AWB number: Sameday may still have made the shipment
            const QString awb = memberText(reply, QStringLiteral("awbNumber"));
            // A reply without awbNumber becomes an unreadable-reply error that carries the reply
            // text.
            if (awb.isEmpty())
                throw awb::unreadableReply(QStringLiteral("Sameday"), reply);
            return awb;
        });
}

void TwAwbSamedayTrimite::prepareShipment()
{
    // The checks run in order, so only the first missing field is reported.
    if (EditNumeDestinatar->text().isEmpty())
        throw ui::UserError(QStringLiteral("Campul \"Nume\" este obligatoriu sa-l completati."));
    // Fills pNumeDestinatarGdpr, which the recipient fields below send.
    workOutRecipientName();
    const bool company = LabelTipDestinatar->text() == kPersoanaJuridica;
    if (company && EditPersContactDestinatar->text().isEmpty())
        throw ui::UserError(QStringLiteral("Campul \"Persoana contact\" este obligatoriu sa-l completati."));
    if (EditTelefonDestinatar->text().isEmpty())
        throw ui::UserError(QStringLiteral("Campul \"Telefon\" este obligatoriu sa-l completati."));
    // The calculated locality name and the county must both match a row exactly; the row gives
    // id_localitate as element 0 and id_judet as element 1.
    const auto city = lookupRow(*dsLocalitateSmd, {QStringLiteral("localitate_calc"), QStringLiteral("judet")},
                                {EditLocalitate->text(), EditJudet->text()},
                                {QStringLiteral("id_localitate"), QStringLiteral("id_judet")});
    // Typed text that matches no row is refused here, before anything is sent.
    if (!city)
        throw ui::UserError(QStringLiteral("Nu s-a gasit localitatea, judet. Alegeti localitatea din nomenclator"));
    if (EditAdresa->text().isEmpty())
        throw ui::UserError(QStringLiteral("Completati adresa de livrare."));
    if (NumberBoxNrColete->text().isEmpty())
        throw ui::UserError(QStringLiteral("Trebuie sa completati numarul de colete."));
    // A typed 0 is refused by its text, before its value is used as a divisor.
    if (NumberBoxNrColete->text() == QLatin1String("0"))
        throw ui::UserError(QStringLiteral("Numarul minim de colete este 1."));
    if (NumberBoxGrTotala->value() == 0)
        throw ui::UserError(QStringLiteral("Greutatea trebuie sa fie mai mare de 0.00"));

    // Company recipients send 1, persons 0.
    const QString personType = company ? QStringLiteral("1") : QStringLiteral("0");
    // Typed text that matches no item gives an empty code, and that empty code is sent.
    const QString service = codeOf(ComboEditServiciu->currentText(),
                                   {{QStringLiteral("24H"), QStringLiteral("7")},
                                    {QStringLiteral("Retur Standard"), QStringLiteral("10")}});
    const QString packageType = codeOf(ComboEditTipPachet->currentText(),
                                       {{QStringLiteral("Colet"), QStringLiteral("0")},
                                        {QStringLiteral("Plic"), QStringLiteral("1")},
                                        {QStringLiteral("Colet mare"), QStringLiteral("2")}});
    // The total weight is split evenly across the parcels: 10 kg in 3 parcels gives 3.33 each.
    const double weight = NumberBoxGrTotala->value();
    const int parcels = int(NumberBoxNrColete->value());
    const QString eachParcel = number(parcelWeight(weight, parcels));
    // Reads from the account row that is current in Grid1 when the button is pressed.
    auto pickup = [this](const char *f) { return dsFirmaServiciiWeb->fieldByName(QString::fromLatin1(f)).asString(); };

    // Values go as they are: each is a part of its own, nothing to escape.
    m_form = net::Multipart();
    m_form.addField(QStringLiteral("pickupPoint"), pickup("client_id"));
    m_form.addField(QStringLiteral("contactPerson"), pickup("id_eu"));
    m_form.addField(QStringLiteral("packageType"), packageType);
    m_form.addField(QStringLiteral("packageNumber"), QString::number(parcels));
    m_form.addField(QStringLiteral("packageWeight"), number(weight));
    m_form.addField(QStringLiteral("service"), service);
    m_form.addField(QStringLiteral("awbPayment"), QStringLiteral("1"));
    // The cash-on-delivery box text is sent as it stands; FormShow empties it for AVZ_C documents.
    m_form.addField(QStringLiteral("cashOnDelivery"), NumberBoxRamburs->text());
    m_form.addField(QStringLiteral("insuredValue"), NumberBoxValAsigurata->text());
    m_form.addField(QStringLiteral("thirdPartyPickup"), QStringLiteral("0"));
    m_form.addField(QStringLiteral("awbRecipient[personType]"), personType);
    // For a company, companyName gets the worked-out name and name gets the contact person. For a
    // person, name gets the worked-out name.
    if (company) {
        m_form.addField(QStringLiteral("awbRecipient[companyName]"), pNumeDestinatarGdpr);
        m_form.addField(QStringLiteral("awbRecipient[name]"), EditPersContactDestinatar->text());
    } else {
        m_form.addField(QStringLiteral("awbRecipient[name]"), pNumeDestinatarGdpr);
    }
    m_form.addField(QStringLiteral("awbRecipient[phoneNumber]"), EditTelefonDestinatar->text());
    m_form.addField(QStringLiteral("awbRecipient[county]"), city->at(1).toString());
    m_form.addField(QStringLiteral("awbRecipient[city]"), city->at(0).toString());
    m_form.addField(QStringLiteral("awbRecipient[address]"), EditAdresa->text());
    m_form.addField(QStringLiteral("observation"), EditObservatii->text());
    // One weight field per parcel, indexed from 0. Three parcels of 10 kg send parcels[0] to
    // parcels[2] at 3.33 each, while packageWeight stays 10.
    for (int k = 0; k < parcels; ++k)
        m_form.addField(QStringLiteral("parcels[%1][weight]").arg(k), eachParcel);

    // recorded as sent, whatever the boxes hold when only the recording is tried again
    m_shipment = shipment(QStringLiteral("SameDay"), ComboEditServiciu->currentText(), pickup("client_den"),
                          QStringLiteral("POST /api/awb: %1 colete, %2 kg, %3")
                              .arg(parcels)
                              .arg(number(weight), EditObservatii->text()));
}
