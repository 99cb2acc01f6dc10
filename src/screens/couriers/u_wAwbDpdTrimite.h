#pragma once

#include "database/u_dmAWB.h"
#include "screens/couriers/AwbShipmentDialog.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
namespace ui {
class DateEdit;
class Grid;
} // namespace ui

// Composes and sends one DPD shipment for one or more client documents: the request is a GET
// whose query carries every value; the reply is recorded by o_awb_multi_doc_scrie_awb_dpd.
// Closes with OK only once the AWB is created at DPD and recorded.
class TwAwbDpdTrimite : public AwbShipmentDialog
{
    Q_OBJECT
public:
    explicit TwAwbDpdTrimite(QWidget *parent = nullptr);

    QString paramDenScurtaAgg; // contents text

    // --- components
    data::Query *dsLocalitateDpd;        // DPD sites (shared reference connection)
    data::Query *dsFirmaServiciiWebDpd;  // the DPD account named :pClientDen
    data::DatasetModel *LinkGridToDataSourcedsLocalitateDpd;
    QLineEdit *EditFilterLocalit;
    ui::Grid *Grid1;
    QPushButton *ButtonSelect;
    ui::DateEdit *DateEditPreluare;
    QComboBox *ComboEditIdService;
    QComboBox *ComboEditPlatitorExpeditie;
    QLineEdit *EditNrColete;
    QLineEdit *EditGrTotala;
    QLineEdit *EditContinut;
    QLineEdit *EditModAmbalare;
    awb::NumberBox *NumberBoxRamburs;
    QPushButton *ButtonTrimiteAwb;

    void ShowModal(const std::function<void(int modalResult)> &onClose = {});
    // Takes the documents and what the database totalled for them, shows the dialog modally and
    // says whether it closed with OK (the AWB created and recorded).
    bool ShowFor(const TdmAWB::InfoCurier &info, const QString &documente);

    // --- handlers
    void FormShow();
    void ButtonTrimiteAwbClick();
    void ButtonSelectClick();
    void EditFilterLocalitChangeTracking();

protected:
    void setRambursText(const QString &text) override;

private:
    void buildLayout();
    // The write's checks and the request; what the recording needs is kept with it.
    void prepareShipment();

    QString m_shipmentUrl;
    outside::Work m_shipment; // what is claimed and recorded, as sent
};

extern TwAwbDpdTrimite *wAwbDpdTrimite;
