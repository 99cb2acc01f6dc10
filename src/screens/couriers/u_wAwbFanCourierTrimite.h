#pragma once

#include "screens/couriers/AwbDialogSupport.h"
#include "services/couriers/u_fmxProcAWB.h"

#include <QDate>
#include <QDialog>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
namespace data {
class DatasetModel;
class Query;
class StoredProc;
} // namespace data
namespace ui {
class Grid;
}

// The FAN Courier shipment dialog: prefills recipient, service, payment and parcel details of
// one document (or of several, paramMultiDoc), lets the user correct them with the help of the
// pick lists, sends the AWB through the courier client and records it. It closes with OK only
// once the AWB is created at the courier and recorded; any failure leaves it open as it was.
class TwAwbFanCourierTrimite : public QDialog
{
    Q_OBJECT
public:
    explicit TwAwbFanCourierTrimite(QWidget *parent = nullptr);

    // --- set by the caller before showing
    bool paramMultiDoc = false;
    QString paramDocumente;  // document-key list (several documents)
    QString paramUnDocCuScv; // document-lines list (one document)
    QDate paramDataDoc;      // the document whose recipient and service are used
    QString paramTipDoc;
    QString paramNrDoc;
    QString paramSecvente; // ticked line numbers joined by ", "
    QString paramNrDocBaza;
    double paramGreutateTotala = 0;
    double paramRamburs = 0;
    QString paramDenScurtaAgg;
    QString paramModLivrareMarfaDoc;

    // --- written by the dialog
    QString pNumeDestinatarGdpr; // the recipient name as sent
    QString pAWBnr;              // the CSV writer's AWB number and tariff
    QString pAWBtarif;

    // --- queries (company connection)
    data::Query *dsDocPartener;
    data::Query *dsFirmaServiciiWeb; // the accounts; the current row sends and pays the AWB
    data::Query *dsFirmaServiciiWebImplicit;
    data::Query *dsFcTipServiciu;
    data::Query *dsBanca;
    data::Query *dsJsonDoc;
    data::StoredProc *o_awb_api_fan_v2__awb_intern;
    data::DatasetModel *LinkGridToDataSourcedsFirmaServiciiWeb;
    data::DatasetModel *LinkGridToDataSourcedsJsonDoc;

    // --- controls
    QLabel *Label2; // header line
    QGroupBox *GroupBoxLocRidicare;
    ui::Grid *GridFirmaServiciiWeb;
    QGroupBox *GroupBoxDocumente;
    ui::Grid *GridJsonDoc;
    QLineEdit *EditNumeDestinatar, *EditPersContactDestinatar, *EditTelefonDestinatar, *EditFax, *EditEmail;
    QLineEdit *EditJudet, *EditLocalitate, *EditAdresa;
    QComboBox *ComboBoxTipServiciu;
    QLineEdit *EditBanca, *EditIBAN;
    QLineEdit *EditNrPlicuri, *EditNrColete, *EditGreutateTotala, *EditPlataExp;
    QCheckBox *CheckBoxRamburs;
    QLineEdit *EditRamburs, *EditRestituire, *EditPlataTranspRambursLa, *EditValoareDeclarata;
    QLineEdit *EditContinut, *EditObservatii;
    QAction *EllipsesEditButton1; // county       -> wLocalitatiFan
    QAction *EllipsesEditButton2; // locality     -> wLocalitatiFan
    QAction *EllipsesEditButton3; // bank         -> wEuBanca
    QAction *EllipsesEditButton4; // payer        -> wTipPlata
    QAction *EllipsesEditButton5; // COD payer    -> wTipPlata
    QAction *EllipsesEditButton6; // remarks      -> wObservatii (appends)
    QPushButton *ButtonScrieAwbApiSB; // "Scrie AWB (API)", the one write in use
    QPushButton *ButtonScrieAwb;      // hidden: CSV upload to the account's own address
    QPushButton *ButtonScrieAwbV2;    // hidden: second API client
    QPushButton *ButtonScrieAwbV2Http; // hidden: the database creates the AWB
    QPushButton *ButtonCancel;

    // --- handlers
    void FormShow();
    void ComboBoxTipServiciuChange();
    void CheckBoxRambursChange();
    void EllipsesEditButton1Click();
    void EllipsesEditButton2Click();
    void EllipsesEditButton3Click();
    void EllipsesEditButton4Click();
    void EllipsesEditButton5Click();
    void EllipsesEditButton6Click();
    void ButtonScrieAwbApiSBClick();
    void ButtonScrieAwbClick();
    void ButtonScrieAwbV2Click();
    void ButtonScrieAwbV2HttpClick();

    // The reply of an AWB created at the courier whose recording failed, kept for the next press.
    const awb::AwbSending &sending() const { return m_sending; }

    static const QString kContColector; // "Cont Colector"
    static const QString kFirma;        // "Fan Courier"

private:
    struct Account
    {
        QString clientId, clientDen, userName, userPass, protocol, adresaIp;
    };
    Account account() const;
    QString chosenService() const;
    void setBankFromDefault(bool colector);
    // Steps shared by the writers: the boxes read and checked, the recipient name worked out.
    FanAwbFields readFields(bool checks);
    // The AWB number of a REST write reply ("response"[0]."awbNumber").
    static QString awbFromReply(const QString &reply);
    // One document: the ticked lines another AWB took meanwhile, as "scv (awb)" joined by ", ";
    // inside a transaction the lines stay locked until it ends.
    QString linesAlreadySent();
    // One document: its lines as the shipment is prepared for them, pinned (TdmAWB::LineRef):
    // paramUnDocCuScv, or the lines of paramSecvente as they are when the dialog is shown.
    QString pinnedLines() const;
    // The documents of the shipment: the key list, or the one document.
    QList<outside::DocKey> documents() const;
    // One write: unless a reply is kept, prepare() checks what is sent and gives the courier
    // request; the AWB is then recorded (TdmAWB::recordShipment), and the button disabled.
    void write(const std::function<awb::AwbSending::Send()> &prepare,
               const std::function<QString(const QString &)> &awbOf);
    void pickLocality();
    void pickPayer(QLineEdit *box);

    awb::AwbSending m_sending;
    QString m_liniiFixate; // one document: pinnedLines() at show
    QString m_sentService;   // what the kept AWB was created with
    QString m_sentClientDen;
};

extern TwAwbFanCourierTrimite *wAwbFanCourierTrimite;
