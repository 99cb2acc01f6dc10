#pragma once

#include "screens/couriers/AwbDialogSupport.h"

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"
#include "platform/net/Http.h"

#include <QDialog>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
namespace ui {
class Grid;
}

// What the DPD and Sameday shipment dialogs have in common: the caller's parameters, the list
// of the documents covered, the recipient taken from the first document's delivery address,
// the remarks, the recipient name as sent, the cash-on-delivery box, and the rule that a
// shipment the courier created is only ever recorded again, never created twice.
class AwbShipmentDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AwbShipmentDialog(QWidget *parent = nullptr);

    // --- public parameters, set by the caller before showing; never reset here
    QString paramDocumente;         // document-key list of the documents covered
    double paramGreutateTotala = 0; // total weight in kilograms
    double paramRamburs = 0;        // cash-on-delivery amount

    // --- working fields
    int i = 0;                   // running document count while the remarks are built
    QString paramObservatii;     // the remarks built at show
    QString pNumeDestinatarGdpr; // the recipient name as sent, worked out at each write

    // --- components
    data::Query *dsJsonDoc;      // the documents of paramDocumente, in list order
    data::Query *dsDocPartener;  // delivery address of the first document
    data::DatasetModel *LinkGridToDataSourcedsJsonDoc;
    ui::Grid *GridDocumente;     // "Documente selectate pentru expeditie"
    QLineEdit *EditNumeDestinatar;
    QLineEdit *EditPersContactDestinatar;
    QLineEdit *EditTelefonDestinatar;
    QLineEdit *EditEmail;
    QLineEdit *EditJudet;
    QLineEdit *EditLocalitate;
    QLineEdit *EditAdresa;
    QCheckBox *CheckBoxRamburs;
    QLineEdit *EditObservatii;

    // Settings of the courier request (TLS checks); its bounds come from the couriers' time-out
    // settings at each request (courierOptions).
    net::HttpOptions httpOptions;
    // httpOptions bounded by the couriers' time-out settings, naming `courier` in messages.
    net::HttpOptions courierOptions(const QString &courier) const;

    // Ticking sets the cash-on-delivery amount to paramRamburs; unticking empties it (0).
    void CheckBoxRambursChange();

    // The courier's reply of a shipment not recorded yet; the next write only records it.
    awb::AwbSending sending;
    // The shipment of paramDocumente as it is claimed and recorded (TdmAWB::recordShipment).
    outside::Work shipment(const QString &courier, const QString &tipAwb, const QString &locEmitere,
                           const QString &request) const;

protected:
    // Opens the document list and the first document's address, fills the recipient boxes, and
    // forgets a reply kept from an earlier shipment.
    void openDocumentsAndRecipient();
    // Remarks over the documents: "AVZ_C nr.12 din 01.02.2026 /nr.Cmd_C 7" + suffix, joined by
    // ", ", into paramObservatii and the remarks box. Leaves dsJsonDoc on its last row.
    void buildRemarks(const QString &suffix);
    // Legal person as the first document's partner row says; no partner row: natural person.
    bool legalPerson() const;
    // pNumeDestinatarGdpr from the name box by the natural-person rule; an empty result is
    // refused, since no courier delivers to nobody.
    void workOutRecipientName();
    // The cash-on-delivery amount box (subclasses own the number box).
    virtual void setRambursText(const QString &text) = 0;

    // The text of member `key` of a JSON object reply (a number as its digits); empty when the
    // reply is no object or lacks it.
    static QString memberText(const QString &reply, const QString &key);

    // A dataset row whose fields equal values ignoring case, looked up over every row even when
    // the list is filtered; the values of `wanted` of that row, or nothing. The user's place in
    // a filtered list stays.
    static std::optional<QVariantList> lookupRow(data::Dataset &ds, const QStringList &fields,
                                                 const QVariantList &values, const QStringList &wanted);

    // The document-list group, placed by the subclass.
    QGroupBox *newDocumentsGroup();
};
