#pragma once

#include "platform/data/Query.h"

#include <QObject>

// Data module of client documents: client orders ("Cmd_C"), delivery notes ("AVZ_C") and
// invoices ("FactCI"). Holds the three document lists, the datasets that follow their current
// document, a few independent lists, and the statements and server-function calls that change
// the documents' state. Every component runs on dmCon->conQiv; creating the module opens nothing.
class TdmQiv_cl : public QObject
{
    Q_OBJECT
public:
    explicit TdmQiv_cl(QObject *parent = nullptr);

    // --- document lists (writable into doc, key data_doc, tip_doc, nr_doc; parameter pDataDoc)
    data::Query *dsDocClientiCmdC;
    data::Query *dsDocClientiAvzC;
    data::Query *dsDocClientiFactCI;

    // --- their lines (writable into doc_poz, key + scv; follow the list's current document)
    data::Query *dsDocPozClientiCmdC;
    data::Query *dsDocPozClientiAvzC;
    data::Query *dsDocPozClientiFactCI;

    // Bind sources of the grids and editors: the very datasets above.
    data::Dataset *bsDocClientiCmdC;
    data::Dataset *bsDocClientiAvzC;
    data::Dataset *bsDocClientiFactCI;
    data::Dataset *bsDocPozClientiCmdC;
    data::Dataset *bsDocPozClientiAvzC;
    data::Dataset *bsDocPozClientiFactCI;

    // --- other details of the lists
    data::Query *dsCmdRefAvzFact;         // documents made from the current order
    data::Query *dsDocAsocAvzC;           // documents associated with the current delivery note
    data::Query *dsDocAsocFactCI;         // documents the current invoice was made from
    data::Query *dsAwbAvzC;               // AWBs of the current delivery note (writable into view_awb)
    data::Query *dsAwbFactCI;             // AWBs of the current invoice
    data::Query *dsBcAsocScadStocOfAvzC;  // consumption ("BC") documents of the current note
    data::Query *dsBcAsocScadStocOfFactCI;
    data::Query *dsPartener;              // partner of the current delivery note

    // --- independent lists
    data::Query *dsMagazie;
    data::Query *dsComInt;
    data::Query *dsLogCron; // jobs log, rows from :pDataLog on
    data::Query *dsMag;
    data::Query *dsDocStocExtern;
    data::Query *dsEmailFacturi;
    data::Query *dsEdiOfertant;
    data::Query *dsStocComercial;
    data::Query *dsViewScanareStoc;
    data::Query *dsDocPozMarfaTM;
    data::Query *dsViewStocScadereAvzFactDet;

    // --- action statements (key parameters pDataDoc, pTipDoc, pNrDoc)
    data::Sql *PgSQLStergeDoc;
    data::Sql *PgSQLAnuleazaDoc;
    data::Sql *PgSQLDezAnuleazaDoc;
    data::Sql *PgSQLAnularePrint;
    data::Sql *PgSQLIncepeScanarea;
    data::Sql *PgSQLDtInchidereCmd;
    data::Sql *PgSQLAnulareDtInchidereCmd;
    data::Sql *PgSQLDocStocExternINS;
    data::Sql *PgSQLDocStocExternDEL;
    data::Sql *PgSQLDocPozMarfaTmDel;
    data::Sql *PgSQLRScanatPartial;
    data::Sql *PgSQLInsertDocEmail;

    // --- server-function calls
    data::StoredProc *o_stoc_scad;
    data::StoredProc *o_stoc_scad_anul;
    data::StoredProc *o_stoc_scad_plus_bc;
    data::StoredProc *o_stoc_scad_anul_plus_bc;
    data::StoredProc *o_stoc_scad_oferta_json;
    data::StoredProc *oGenDocPozScanate;
    data::StoredProc *o_fact_copiere_doc_rosu_negru;
    data::StoredProc *o_gen_calc_nr_doc;
    data::StoredProc *o_gen_generare_NIR;
    data::StoredProc *o_gen_generare_nir_adaos;
    data::StoredProc *o_wms_cmdWmsR_din_avz_c;

    // --- event handlers
    void dsDocClientiCmdCAfterOpen(data::Dataset &ds);
    void dsDocClientiAvzCAfterOpen(data::Dataset &ds);
    void dsDocClientiFactCIAfterOpen(data::Dataset &ds);
    void dsDocClientiCmdCCalcFields(data::Dataset &ds);
    void dsDocClientiAvzCCalcFields(data::Dataset &ds);
    void dsDocClientiFactCICalcFields(data::Dataset &ds);
    void dsDocClientiCmdCNewRecord(data::Dataset &ds);
    void dsDocClientiAvzCNewRecord(data::Dataset &ds);
    void dsDocClientiFactCINewRecord(data::Dataset &ds);
    void dsDocPozClientiCmdCAfterPost(data::Dataset &ds);
    void dsDocPozClientiCmdCAfterDelete(data::Dataset &ds);
    void dsDocPozClientiAvzCAfterPost(data::Dataset &ds);
    void dsDocPozClientiAvzCAfterDelete(data::Dataset &ds);
    void dsDocPozClientiFactCIAfterPost(data::Dataset &ds);
    void dsDocPozClientiFactCIAfterDelete(data::Dataset &ds);
    bool dsDocClientiCmdCFilterRecord(data::Dataset &ds);
    bool dsDocClientiAvzCFilterRecord(data::Dataset &ds);
    bool dsDocClientiFactCIFilterRecord(data::Dataset &ds);
    bool dsDocStocExternFilterRecord(data::Dataset &ds);

private:
    // A query on the company connection, owned by the module, named as its member.
    data::Query *newQuery(const char *name, const QString &sql);
    data::Sql *newSql(const char *name, const QString &sql);
    data::StoredProc *newProc(const char *name, const QString &function, const QStringList &params);

    void setupMaster(data::Query *ds, const QString &kind);
    void setupLines(data::Query *lines, data::Query *master);
    static void calcRaport(data::Dataset &ds);
    static void rereadMaster(data::Dataset &lines);
};

extern TdmQiv_cl *dmQiv_cl;
