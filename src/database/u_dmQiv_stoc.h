#pragma once

#include "platform/data/Query.h"

#include <QObject>
#include <QPointer>

#include <functional>

// Data module of stock documents: the list of stock documents with their lines, the documents
// each one was made from and made, the computed sums of a supplier document, the transfer
// differences behind a warehouse order, the stock calls, the generation calls and the state
// statements. Every component runs on dmCon->conQiv; creating the module opens nothing.
class TdmQiv_stoc : public QObject
{
    Q_OBJECT
public:
    explicit TdmQiv_stoc(QObject *parent = nullptr);

    // --- documents (writable into doc, key data_doc, tip_doc, nr_doc; parameter pDataDoc)
    data::Query *dsDocStoc;
    data::Dataset *dsouDocStoc;

    // --- details following dsDocStoc on data_doc;tip_doc;nr_doc
    data::Query *dsDocPozStoc; // lines, writable into doc_poz
    data::Dataset *dsouDocPozStoc;
    data::Query *dsDocCreareSurse; // documents the current one was made from
    data::Query *dsDocCreareDest;  // documents made from the current one
    data::Query *dsDocPozStocSum;  // computed sums of a supplier invoice

    // --- articles whose quantities differ between a supplier document and the client note
    // behind its warehouse order (pDataDoc, pTipDoc, pNrDoc, pDataDocSursa, pTipDocSursa, pNrDocSursa)
    data::Query *dsDifTransferMarfa;

    // --- server-function calls
    data::StoredProc *o_stoc_scad;
    data::StoredProc *o_stoc_scad_anul;
    data::StoredProc *o_gen_cmdWmsR_din_cmdF;
    data::StoredProc *o_gen_factf_din_cmdWmsR;

    // --- statements (key parameters pDataDoc, pTipDoc, pNrDoc)
    data::Sql *PgSQLAnularePrint;
    data::Sql *PgSQLIncepeScanarea;
    data::Sql *PgSQLDocStocExternINS;
    data::Sql *PgSQLDocStocExternDEL;
    data::Sql *PgSQLDocPozMarfaTmDel;

    // Forgets a document's transmission to the outside warehouse: its doc_stoc_extern row and its
    // scans from mobile terminals go together or not at all. docStocExternDel and docPozMarfaTmDel
    // are the two delete statements (key parameters pDataDoc, pTipDoc, pNrDoc) of the caller's
    // data module, on one connection.
    static void stergeTransmitereaWms(data::Sql *docStocExternDel, data::Sql *docPozMarfaTmDel, const QDate &dataDoc,
                                      const QString &tipDoc, const QString &nrDoc);

    // What the stock-documents browser lends the module: the kind its document-kind combo
    // gives a new document (empty: none chosen), and what shows for the current document
    // (the supplier-invoice sums for a supplier invoice, the transfer differences for a supplier
    // note made from a warehouse-reception order). Neither is called once owner is gone.
    struct Browser
    {
        QPointer<QObject> owner;
        std::function<QString()> tipDocNou;
        std::function<void(bool facturaFurnizor, bool difTransfer)> arataDocument;
    };
    void setBrowser(Browser browser) { m_browser = std::move(browser); }
    QObject *browser() const { return m_browser.owner; }

    // --- event handlers
    void dsDocStocAfterOpen(data::Dataset &ds);
    void dsDocStocAfterScroll(data::Dataset &ds);
    void dsDocStocAfterPost(data::Dataset &ds);
    void dsDocStocNewRecord(data::Dataset &ds);
    bool dsDocStocFilterRecord(data::Dataset &ds);
    void dsDocPozStocAfterPost(data::Dataset &ds);
    void dsDocPozStocAfterDelete(data::Dataset &ds);

private:
    data::Query *newQuery(const char *name, const QString &sql);
    data::Sql *newSql(const char *name, const QString &sql);
    data::StoredProc *newProc(const char *name, const QStringList &params, const QString &sql);
    void linesChanged();
    void refreshSums();

    Browser m_browser;
};

extern TdmQiv_stoc *dmQiv_stoc;
