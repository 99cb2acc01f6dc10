/*
 * The base of the shipment dialogs. It builds the document-list query, the recipient query, the
 * grid and the recipient boxes, and leaves the layout and the cash-on-delivery box
 * (setRambursText) to subclasses. The caller sets paramDocumente and the amounts first.
 * openDocumentsAndRecipient loads the list and the first document's address, fills the boxes and
 * asks sending what is pending. buildRemarks writes the remarks. At write time,
 * workOutRecipientName, shipment and courierOptions supply what sending.run needs.
 */
#include "screens/couriers/AwbShipmentDialog.h"

#include "database/u_dmCon.h"
#include "forms/FormKit.h"
#include "settings/AppConfig.h"

#include "platform/data/DisplayFormat.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QLineEdit *newEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

AwbShipmentDialog::AwbShipmentDialog(QWidget *parent) : QDialog(parent)
{
    // in the list's own order: the remarks and the cash-on-delivery rule read the first and the
    // last document
    dsJsonDoc = dmCon->newQuery(this, "dsJsonDoc", awb::jsonDocSql());
    dsDocPartener = dmCon->newQuery(this, "dsDocPartener", awb::docPartenerSql());

    LinkGridToDataSourcedsJsonDoc = new data::DatasetModel(dsJsonDoc, this);
    LinkGridToDataSourcedsJsonDoc->setReadOnly(true);
    LinkGridToDataSourcedsJsonDoc->setColumns({
        forms::column("data_doc", 100, "dataDoc"),
        forms::column("tip_doc", 60, "tipDoc"),
        forms::column("nr_doc", 90, "nrDoc"),
        forms::column("partener", 200, "partener"),
        forms::column("partener_punct_lucru", 140, "partenerPL"),
        forms::column("magazie_punct_lucru", 100, "magaziePL"),
        forms::column("data_cmdc", 100, "dataCmdc"),
        forms::column("nr_cmdc", 90, "nrCmdc"),
    });
    GridDocumente = new ui::Grid(this);
    GridDocumente->setObjectName(QStringLiteral("GridDocumente"));
    GridDocumente->setDatasetModel(LinkGridToDataSourcedsJsonDoc);

    EditNumeDestinatar = newEdit(this, "EditNumeDestinatar");
    EditPersContactDestinatar = newEdit(this, "EditPersContactDestinatar");
    EditTelefonDestinatar = newEdit(this, "EditTelefonDestinatar");
    EditEmail = newEdit(this, "EditEmail");
    EditJudet = newEdit(this, "EditJudet");
    EditLocalitate = newEdit(this, "EditLocalitate");
    EditAdresa = newEdit(this, "EditAdresa");
    CheckBoxRamburs = new QCheckBox(QStringLiteral("Ramburs"), this);
    CheckBoxRamburs->setObjectName(QStringLiteral("CheckBoxRamburs"));
    EditObservatii = newEdit(this, "EditObservatii");

    // Any change of the tick, the user's or made by code, brings the amount along with it.
    connect(CheckBoxRamburs, &QCheckBox::toggled, this, ui::guarded([this] { CheckBoxRambursChange(); }));
}

QGroupBox *AwbShipmentDialog::newDocumentsGroup()
{
    auto *box = new QGroupBox(QStringLiteral("Documente selectate pentru expeditie"), this);
    box->setObjectName(QStringLiteral("GroupBoxDocumente"));
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(GridDocumente);
    return box;
}

void AwbShipmentDialog::CheckBoxRambursChange()
{
    // Ticked, the box gets paramRamburs as regional number text; unticked, it gets empty text.
    setRambursText(CheckBoxRamburs->isChecked() ? awb::numberText(paramRamburs) : QString());
}

void AwbShipmentDialog::openDocumentsAndRecipient()
{
    // paramDocumente must be the JSON array jsonDocSql reads: objects with dataDoc, tipDoc and
    // nrDoc.
    dsJsonDoc->setParam(QStringLiteral("pJson"), paramDocumente);
    forms::refreshOrOpen(*dsJsonDoc);
    // The recipient query's parameters come from whichever row is current, so the list is moved to
    // its first document first.
    dsJsonDoc->first();
    dsDocPartener->setParam(QStringLiteral("data_doc"), dsJsonDoc->fieldByName(QStringLiteral("data_doc")).value());
    dsDocPartener->setParam(QStringLiteral("tip_doc"), dsJsonDoc->fieldByName(QStringLiteral("tip_doc")).value());
    dsDocPartener->setParam(QStringLiteral("nr_doc"), dsJsonDoc->fieldByName(QStringLiteral("nr_doc")).value());
    forms::refreshOrOpen(*dsDocPartener);
    // Reloaded after the query reopens, so the grid shows the new rows.
    LinkGridToDataSourcedsJsonDoc->reload();
    awb::fillRecipient({EditNumeDestinatar, EditPersContactDestinatar, EditTelefonDestinatar, EditEmail, EditJudet,
                        EditLocalitate, EditAdresa},
                       awb::recipientOf(*dsDocPartener));
    // a shipment of these documents the courier accepted but that is not recorded is said now
    const QString note = sending.open(*dmCon->conQiv, outside::keysOfJson(paramDocumente));
    if (!note.isEmpty())
        ui::showMessage(note);
}

void AwbShipmentDialog::buildRemarks(const QString &suffix)
{
    // Both are reset, so a second call rebuilds the remarks instead of appending to them.
    i = 0;
    paramObservatii.clear();
    const QString dateFormat = data::shortDateFormat();
    for (dsJsonDoc->first(); !dsJsonDoc->eof(); dsJsonDoc->next()) {
        ++i;
        // Every document but the first is preceded by ", ", so two documents give "A, B".
        if (i > 1)
            paramObservatii += QStringLiteral(", ");
        // nr_cmdc is null when the base is not a Cmd_C, leaving "/nr.Cmd_C " followed directly by
        // the suffix.
        paramObservatii += dsJsonDoc->fieldByName(QStringLiteral("tip_doc")).asString() + QStringLiteral(" nr.") +
                           dsJsonDoc->fieldByName(QStringLiteral("nr_doc")).asString() + QStringLiteral(" din ") +
                           dsJsonDoc->fieldByName(QStringLiteral("data_doc")).value().toDate().toString(dateFormat) +
                           QStringLiteral(" /nr.Cmd_C ") + dsJsonDoc->fieldByName(QStringLiteral("nr_cmdc")).asString() +
                           suffix;
    }
    dsJsonDoc->last();
    EditObservatii->setText(paramObservatii);
    EditObservatii->setCursorPosition(0); // the first document shows
}

bool AwbShipmentDialog::legalPerson() const
{
    return awb::isLegalPerson(*dsDocPartener);
}

void AwbShipmentDialog::workOutRecipientName()
{
    const bool legal = legalPerson();
    pNumeDestinatarGdpr = awb::numeDestinatarGdpr(EditNumeDestinatar->text(), legal);
    // Only a natural person's empty name is refused; a legal person's name passes as typed, even
    // when empty.
    if (!legal && pNumeDestinatarGdpr.isEmpty())
        throw ui::UserError(QStringLiteral("Campul \"Nume\" este obligatoriu sa-l completati."));
}

QString AwbShipmentDialog::memberText(const QString &reply, const QString &key)
{
    // A reply that is not JSON, or not an object, gives an empty object, and a missing key reads
    // as empty text. Numbers are written with no decimals, so 1234567 gives "1234567" and 12.6
    // gives "13".
    const QJsonValue v = QJsonDocument::fromJson(reply.toUtf8()).object().value(key);
    if (v.isDouble())
        return QString::number(v.toDouble(), 'f', 0);
    return v.toString();
}

std::optional<QVariantList> AwbShipmentDialog::lookupRow(data::Dataset &ds, const QStringList &fields,
                                                         const QVariantList &values, const QStringList &wanted)
{
    if (!ds.active())
        return std::nullopt;
    // The filter state and the record number are saved first so the filtered view can be put back
    // afterwards.
    const bool filtered = ds.filtered();
    const int recNo = ds.recNo();
    if (filtered)
        ds.setFiltered(false);
    std::optional<QVariantList> out;
    // locate moves the current row to the match. The wanted values are collected in the order of
    // `wanted`. On an unfiltered dataset the row stays on the match.
    if (ds.locate(fields, values, int(data::LocateOption::CaseInsensitive))) {
        out = QVariantList();
        for (const QString &w : wanted)
            out->append(ds.fieldByName(w).value());
    }
    if (filtered) {
        ds.setFiltered(true);
        ds.setRecNo(recNo); // the user's place in the list he filtered stays
    }
    return out;
}

outside::Work AwbShipmentDialog::shipment(const QString &courier, const QString &tipAwb, const QString &locEmitere,
                                          const QString &request) const
{
    // The context object carries the raw list, the AWB type and the issuing place next to the
    // document keys taken from the same list.
    return {outside::kAwb, courier, outside::keysOfJson(paramDocumente),
            QJsonObject{{QStringLiteral("documente"), paramDocumente},
                        {QStringLiteral("tipAwb"), tipAwb},
                        {QStringLiteral("locEmitere"), locEmitere}},
            request};
}

net::HttpOptions AwbShipmentDialog::courierOptions(const QString &courier) const
{
    // The couriers' time-out bounds are applied to httpOptions at each call, naming `courier` in
    // messages.
    return AppConfig::bounded(httpOptions, AppConfig::Service::Couriers, courier);
}
