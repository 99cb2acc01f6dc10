#pragma once

#include "database/u_dmAWB.h"
#include "screens/couriers/AwbShipmentDialog.h"

#include "platform/net/Multipart.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
namespace ui {
class Grid;
} // namespace ui

// Composes and sends one Sameday shipment for one or more client documents: a multipart POST
// with the token of the Sameday client; the reply is recorded by o_awb_multi_doc_scrie_awb_gen.
// Closes with OK only once the AWB is created at Sameday and recorded.
class TwAwbSamedayTrimite : public AwbShipmentDialog
{
    Q_OBJECT
public:
    explicit TwAwbSamedayTrimite(QWidget *parent = nullptr);

    QString paramNrDocBaza; // reference appended to each document's part of the remarks

    // --- components
    data::Query *dsLocalitateSmd;     // Sameday cities (shared reference connection)
    data::Query *dsFirmaServiciiWeb;  // the Sameday accounts offered as pickup points
    data::DatasetModel *LinkGridToDataSourcedsFirmaServiciiWeb;
    data::DatasetModel *LinkGridToDataSourcedsLocalitateSmd;
    QLabel *LabelTipDestinatar;       // "Persoana juridica" or "Persoana fizica"
    ui::Grid *Grid1;                  // "Selecteaza loc ridicare colete"
    QLineEdit *EditFilterLocalit;
    QLineEdit *EditFilterJud;
    ui::Grid *Grid3;
    QPushButton *ButtonLocalitSelect;
    QComboBox *ComboEditServiciu;
    QComboBox *ComboEditTipPachet;
    awb::NumberBox *NumberBoxNrColete;
    awb::NumberBox *NumberBoxGrTotala;
    QComboBox *ComboEditPlataExpeditie;
    awb::NumberBox *NumberBoxRamburs;
    awb::NumberBox *NumberBoxValAsigurata;
    QPushButton *ButtonScrieAwb;

    void ShowModal(const std::function<void(int modalResult)> &onClose = {});
    // As ShowModal, for the documents, what the database totalled for them and the base
    // document's reference (empty for several documents); true when it closed with OK.
    bool ShowFor(const TdmAWB::InfoCurier &info, const QString &documente, const QString &nrDocBaza);

    // The weight of each of `parcels` parcels of a shipment of `total` kilograms: total / parcels
    // to two decimals, a half going away from zero.
    static double parcelWeight(double total, int parcels);

    // --- handlers
    void FormShow();
    void ButtonScrieAwbClick();
    void ButtonLocalitSelectClick();
    void EditFilterLocalitChangeTracking();
    void EditFilterJudChangeTracking();

protected:
    void setRambursText(const QString &text) override;

private:
    void buildLayout();
    // The write's checks, in order, and the request's form; what the recording needs is kept
    // with it.
    void prepareShipment();

    net::Multipart m_form;
    outside::Work m_shipment; // what is claimed and recorded, as sent
};

extern TwAwbSamedayTrimite *wAwbSamedayTrimite;
