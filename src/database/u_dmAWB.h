#pragma once

#include "database/OutsideWork.h"
#include "platform/data/Query.h"

#include <QDate>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// Data module of courier shipments: the lines of a document still to ship, the documents still
// without an AWB, the statements that record an AWB and its status, and the calls of the AWB
// server functions. Every component runs on dmCon->conQiv; creating the module opens nothing.
class TdmAWB : public QObject
{
    Q_OBJECT
public:
    explicit TdmAWB(QObject *parent = nullptr);

    data::Query *dsAwbPoz;            // lines of one document without AWB (pDataDoc, pTipDoc, pNrDoc)
    data::Dataset *dsouAwbPoz;        // its bind source: the very dataset
    data::Query *dsVerifFactGenerata; // text replaced by the invoice AWB actions before each use
    data::Query *dsAwbDocumente;      // the AWBs of a document-key list (awbsOfDocuments)
    data::Sql *cmdScrieAWB;
    data::Sql *cmdActualizeazaDoc_poz;
    data::Query *dsDocFaraAwb;        // documents still without AWB from pDataIncep
    data::StoredProc *o_awb_multi_doc_get_info_curier;
    data::StoredProc *o_awb_multi_doc_scrie_awb;
    data::StoredProc *o_awb_multi_doc_scrie_awb_dpd;
    data::StoredProc *o_awb_sterge;
    data::StoredProc *o_awb_multi_doc_scrie_awb_gen;
    data::Sql *PgSQLScrieStatusAwb;

    // --- the JSON handed to the AWB server functions

    struct DocKey
    {
        QDate dataDoc;
        QString tipDoc;
        QString nrDoc;
    };
    // A line a shipment is prepared for, known by what it was (a deleted line's number is
    // given to the next line added): its number, article, quantity and "semn", what the line's
    // weight and cash on delivery come from (o_awb_linie_semn). cant and semn may be empty.
    struct LineRef
    {
        LineRef(int scv, QString art, QString cant = {}, QString semn = {})
            : scv(scv), art(std::move(art)), cant(std::move(cant)), semn(std::move(semn))
        {
        }
        int scv = 0;
        QString art;
        QString cant;
        QString semn;
    };

    // [{"dataDoc":"YYYY-MM-DD","tipDoc":..,"nrDoc":..},..] in the order given, no white space.
    static QString docKeyList(const std::vector<DocKey> &docs);
    // The one-document list with "secvente": [{"scv":"3","art":..,"cant":..,"semn":..},..] in the
    // order given (cant and semn when known).
    static QString docLinesList(const DocKey &doc, const std::vector<LineRef> &lines);
    // The one-document list of ticked line numbers ("3, 5"): "secvente": [{"scv":"3"},..], no
    // white space.
    static QString tickedLinesList(const QString &dataDoc, const QString &tipDoc, const QString &nrDoc,
                                   const QString &secvente);
    // The list with each document that names no lines naming the lines still to ship now, and
    // each line named by its number alone named by what it is now (o_awb_docs_fixeaza_linii).
    QString pinLines(const QString &pjson);
    // The AWB numbers the documents of a document-key list carry, in order.
    QStringList awbsOfDocuments(const QString &docKeyListJson);

    // --- what the shipment dialogs are handed

    // Totals of the documents of a document-key list, from o_awb_multi_doc_get_info_curier.
    struct InfoCurier
    {
        double greutateTotala = 0;
        double valRamburs = 0;
        QString denScurtaAgg;
        QString modLivrareMarfa;
        // The list as the dialogs are to send and record it: each document that names no lines
        // names the lines still to ship now, which the totals are of (o_awb_docs_fixeaza_linii).
        QString documente;
    };
    // Fails when the function gives no weight or no cash-on-delivery value.
    InfoCurier getInfoCurier(const QString &pjson);

    // --- recording a shipment a courier accepted (registered with outside::setRecorder)

    // What a shipment dialog keeps of a shipment for its recording; a reply is recorded from it
    // alone, after the dialog closed or the program restarted.
    //   all:          "documente" (document-key list), "tipAwb", "locEmitere"
    //   Fan Courier:  "multi" (bool); one document: "dataDoc", "tipDoc", "nrDoc", "secvente"
    //                 (ticked line numbers joined by ", "), and in "documente" its lines pinned
    // The lines a list pins get the AWB only while they are as they were pinned and without an
    // AWB; what the others are now is kept for takeRecordingNotes().
    // DPD and Sameday record the courier's reply through their server functions; Fan Courier
    // records the AWB number (several documents: the server function; one document: the awb row
    // and the ticked lines, refused when another AWB took one of them meanwhile).
    void recordShipment(const QString &firmaCurier, const QJsonObject &context, const QString &reply,
                        const QString &awb);
    // What the recordings since the last call could not do as the courier was told (the lines
    // that changed meanwhile and did not get the AWB), one message per AWB; emptied. Read after
    // the transaction of the recording committed.
    QStringList takeRecordingNotes();
    // One document's ticked lines that already carry an AWB, as "scv (awb)" joined by ", ";
    // inside a transaction they stay locked until it ends.
    QString liniiCuAwb(const QDate &dataDoc, const QString &tipDoc, const QString &nrDoc, const QString &scv);
    data::Query *dsPozCuAwb;
    // Refuses a shipment whose documents (the lines of its recording context) already travel
    // with an AWB, naming the documents, lines and AWBs, or whose pinned lines changed since the
    // window was prepared: run once the shipment is claimed, before any courier is asked
    // (registered with outside::setCheck).
    void refuseShipped(const QJsonObject &context, const QList<outside::DocKey> &documents);

    // Removes an AWB the courier has just deleted or cancelled (o_awb_sterge). When that fails the
    // AWB is gone at the courier but still stored: the error says so and names the AWB.
    void stergeAwbStersLaCurier(const QString &awb, const QString &firmaCurier);

private:
    void recordTickedLines(const QJsonObject &context, const QString &awb);

    QStringList m_recordingNotes;
};

extern TdmAWB *dmAWB;
