#pragma once

#include "platform/data/Query.h"
#include "platform/net/Http.h"

#include <QObject>
#include <QString>

#include <functional>
#include <QStringList>

// The values of one FAN Courier shipment as the shipment dialog hands them to the writers
// (the live write takes them one by one; the older writers take them together).
struct FanAwbFields
{
    QString tipServiciu, banca, iban, plataExpeditie, plataRambursLa, observatii, continut;
    QString numeDestinatar, persoanaContact, telefon, fax, email, judet, localitate, strada, nr, codPostal;
    QString restituire, centruCost, optiuni;
    int nrPlicuri = 0;
    int nrColete = 0;
    double greutate = 0;
    double ramburs = 0;
    double valoareDeclarata = 0;
    double inaltime = 0.1;
    double latime = 0.1;
    double lungime = 0.1;
};

namespace data {
class StoredProc;
}

// The parameters through which the database takes one FAN Courier AWB (the function that
// builds its request body, and the one that writes it inside the database), in their order;
// a function may take others before them.
QStringList fanAwbParamNames();
// Sets those parameters of p from f, with the locality given apart.
void setFanAwbParams(data::StoredProc *p, const FanAwbFields &f, const QString &localitate);

// The AWB an answer of FAN Courier's CSV import names, and its tariff. The import answers one
// line per line of the file: "<line>,1,<awb>,<tariff>" when it made an AWB, "<line>,0,<message>"
// when it refused the line. An AWB made on any line is the answer, whatever the other lines say;
// lines that all refuse, or the interface's "Autentificare esuata", are a refusal (ui::UserError).
// Anything else said with a success status may have come after an AWB was made (a line read and
// made without a number, a status the import does not use, a page, nothing): the outcome is
// unknown (outside::OutcomeUnknown).
struct FanCsvAwb
{
    QString awb;
    QString tarif;
};
FanCsvAwb fanCsvImportAwb(const QString &reply);

// The courier service client: each public operation is one exchange with a courier's web
// service and returns its outcome to the caller. The form is never shown; it only holds the
// queries and the HTTP settings the operations share.
//
// FAN Courier: every operation logs in anew (the token lands in vTokenFanCourier) and then sends
// its one request with "Authorization: Bearer <token>". Failures are raised as errors whose
// message the caller shows; only the deletion reports a refusal through its result.
class TfmxProcAWB : public QObject
{
    Q_OBJECT
public:
    explicit TfmxProcAWB(QObject *parent = nullptr);

    // --- components (company connection)
    data::Query *dsFirmaServiciiWeb;           // first courier account of firma = :pFirma
    data::Query *dsAwbColeteAgg;               // agg_colete: the parcels of :pAwb joined by "|"
    data::StoredProc *o_awb_fan_v2_genereaza;  // the body of a FAN Courier AWB write (pjson)

    // Settings of every FAN Courier request (TLS checks); the bounds on its waits come from the
    // installation's settings at each request.
    net::HttpOptions httpOptions;

    // --- public fields
    QString vTokenFanCourier; // token of the last FAN Courier login; replaced by every login
    QString vTokenSameDay;
    QString vBaseUrlSameDay;

    // The FAN Courier API host (host[:port], no scheme): WQIV_FAN_API_HOST, else the setting
    // "fancourier/apiHost" of the settings file, else 127.0.0.1 (the installation sets it).
    static QString fanCourierApiHost();
    // The courier's older web interface (host[:port], no scheme), reached over https:
    // WQIV_FAN_LEGACY_HOST, else the setting "fancourier/legacyHost", else 127.0.0.1.
    static QString fanCourierLegacyHost();
    // Folder shared by the users of this computer where the FAN Courier labels are written:
    // WQIV_COMMON_DATA_DIR, else the setting "paths/commonData", else the generic data folder
    // of the desktop + "/wqiv". Created when missing.
    static QString commonAppDataDir();

    // --- FAN Courier
    QString GetTokenFanCourierApi(const QString &pUserName, const QString &pUserPass);
    QString fncFanCourierScrieAWBApi(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                                     const QString &pURL, const QString &pTipServiciu, const QString &pBanca,
                                     const QString &pIBAN, const QString &pPlataExpeditie,
                                     const QString &pPlataRambursLa, const QString &pObservatii,
                                     const QString &pContinut, const QString &pNumeDestinatar,
                                     const QString &pPersoanaContact, const QString &pTelefon,
                                     const QString &pEmail, const QString &pJudet, const QString &pLocalitatea,
                                     const QString &pStrada, const QString &pNr, const QString &pCodPostal,
                                     const QString &pRestituire, const QString &pCentruCost,
                                     const QString &pOptiuni, int pNrPlicuri, int pNrColete, double pGreutate,
                                     double pCod, double pValoareDeclarata, double pInaltimePachet,
                                     double pLatimePachet, double pLungimePachet,
                                     const std::function<void()> &creating = {});
    // creating: called after the login, just before the request that creates the AWB (what
    // fails before it sent nothing).
    QString fncFanCourierPrintAWB_htmlApi(const QString &pClientID, const QString &pUserName,
                                          const QString &pUserPass, const QString &pURL, const QString &pNrAWB);
    QString fncFanCourierPrintAWBApi(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                                     const QString &pURL, const QString &pNrAWB);
    QString fncFanCourierPrintAWBb64Api(const QString &pClientID, const QString &pUserName,
                                        const QString &pUserPass, const QString &pURL, const QString &pNrAWB);
    QString fncFanCourierGetStatusAWBApi(const QString &pClientID, const QString &pUserName,
                                         const QString &pUserPass, const QString &pURL, const QString &pNrAWB);
    QString fncFanCourierStergeAWBApi(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                                      const QString &pURL, const QString &pNrAWB);

    // --- FAN Courier, older interfaces (u_fmxProcAWB_fan_legacy.cpp): the hidden writers of the
    // shipment dialog and calls of the courier's older web interface that nothing uses now.
    // CSV upload of one AWB to pURL (the account's own base address); the reply is the
    // courier's CSV line "1,1,<awb>,<tariff>" (or an error line), returned as it came.
    QString fncFanCourierScrieAWB(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                                  const QString &pURL, const FanAwbFields &f);
    // Token through the form login at pURL + "/login" into vTokenFanCourier.
    QString GetToken(const QString &pURL, const QString &pUserName, const QString &pUserPass);
    // The live write's body with the token of the last GetToken; the reply of a 2xx status. A
    // server error is raised with its status (net::HttpStatusError: a gateway's may come after
    // the AWB was made), any other status as a refusal.
    QString fncFanCourierScrieAWB_V2(const QString &pClientID, const QString &pURL, const FanAwbFields &f);
    QString fncFanCourierPrintAWB_html(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                                       const QString &pURL, const QString &pNrAWB);
    QString fncFanCourierPrintAWB(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                                  const QString &pURL, const QString &pNrAWB);
    QString fncFanCourierPrintAWBb64(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                                     const QString &pNrAWB);
    QString fncFanCourierGetStatusAWB(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                                      const QString &pNrAWB);
    QString fncFanCourierStergeAWB(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                                   const QString &pURL, const QString &pNrAWB);

    // --- DPD, Sameday and Nemo Express (u_fmxProcAWB_dpd_sameday.cpp)
    // DPD: the account comes from the caller; pURL already ends in "/print?" or
    // "/shipment/cancel?". Sameday: the account is read here and every operation
    // authenticates anew. Failures are raised as errors; the deletions return an empty text.
    QString fncDPDPrintAWB(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                           const QString &pURL, const QString &pNrAWB);
    QString fncDPDStergeAWB(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                            const QString &pURL, const QString &pNrAWB);
    void GetTokenSameDay();
    QString fncSameDayPrintAwb(const QString &pTipContinut, const QString &pNrAWB);
    void GetStatusAWBSameDay(const QString &pNrAWB);
    QString fncSameDayStergeAWB(const QString &pNrAWB);
    QString fncNemoStergeAWB(const QString &pURL, const QString &pUserPass, const QString &pNrAWB);
    QString fncNemoPrintAWB_html(const QString &pURL, const QString &pUserPass, const QString &pNrAWB);
    QString fncNemoPrintAWB(const QString &pURL, const QString &pUserPass, const QString &pNrAWB);
    QString fncGetStatusAWBNemo(const QString &pURL, const QString &pUserPass, const QString &pNrAWB);
    // Settings of the DPD, Sameday and Nemo Express requests (TLS checks); bounded as above.
    net::HttpOptions httpOptionsCouriers;
    // --- end DPD, Sameday and Nemo Express

    // The text as one quoted CSV field: every double quote doubled, the whole enclosed in quotes.
    static QString fncQIVsirCSV(const QString &pSir);

private:
    // The request settings above, bounded by the couriers' time-out settings and naming the
    // courier in messages.
    net::HttpOptions fanOptions() const;
    net::HttpOptions courierOptions(const QString &courier) const;
    net::HttpHeaders bearer() const;
    // The body of a FAN Courier AWB write (o_awb_fan_v2_genereaza), locality as given.
    QByteArray fanAwbBody(const QString &pClientID, const FanAwbFields &f, const QString &localitate);
    // The deletion's outcome once the courier answered: removed here too on confirmed.
    QString fanDeleted(bool confirmed, const QString &reply, const QString &pNrAWB);
    // Label request of the two file variants; pdf selects "pdf=1".
    net::HttpReply fetchLabel(const QString &pClientID, const QString &pUserName, const QString &pUserPass,
                              const QString &pURL, const QString &pNrAWB, bool pdf);
};

extern TfmxProcAWB *fmxProcAWB;
