// Printing and e-mail of the client-documents browser: "Print" of orders, delivery notes and
// invoices, the declaration of conformity, the e-mail of a delivery note to its partner and
// the "E-mail facturi" tab.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/documents/u_wDocsClienti.h"
#include "services/reports/u_fmxProcedures.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// Every call to printDocNume in this file passes kOpen as its seventh argument.
const QString kOpen = QStringLiteral("open");
const QString kTrimis = QStringLiteral("E-mail-ul a fost trimis.");
// No report of that kind in raport_tipizate: nothing to ask the report server for.
const QString kFaraRaport = QStringLiteral("Nu aveti configurat un raport tipizat pentru acest document.");

QString dateText(const QDate &d)
{
    // The result has the form year-month-day, with a four-digit year and two-digit month and day,
    // and it is used in file names, subjects and mail bodies.
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

struct DocKey
{
    // Together these three fields identify a document in every call to printDocNume and
    // InsertDocEmail in this file.
    QDate dataDoc;
    QString tipDoc;
    QString nrDoc;
};

DocKey currentKey(const data::Dataset *ds)
{
    // The values are read from the current row without any check, so each caller first makes sure
    // that the list has rows.
    return {ds->fieldByName(QStringLiteral("data_doc")).asDate(), ds->fieldByName(QStringLiteral("tip_doc")).asString(),
            ds->fieldByName(QStringLiteral("nr_doc")).asString()};
}

QString selectedReport(const QComboBox *combo)
{
    // A currentIndex of -1 (no item chosen) and an item with empty text are both refused with
    // kFaraRaport.
    const QString report = combo->currentIndex() >= 0 ? combo->currentText() : QString();
    if (report.isEmpty())
        throw ui::UserError(kFaraRaport);
    return report;
}

} // namespace

void TwDocsClienti::connectPrintActions()
{
    // Every print and e-mail button is wired to its handler here.
    setAction(ButtonCmdPrint, [this] { ButtonCmdPrintClick(); });
    setAction(ButtonAvzPrint, [this] { ButtonAvzPrintClick(); });
    setAction(ButtonFactPrint, [this] { ButtonFactPrintClick(); });
    setAction(Button3, [this] { Button3Click(); });
    setAction(Button2, [this] { Button2Click(); });
    setAction(ButtonAvzClientMail, [this] { ButtonAvzClientMailClick(); });
    setAction(Button6CautaFact, [this] { Button6CautaFactClick(); });
    setAction(Button6SendMail, [this] { Button6SendMailClick(); });
}

// ---------------------------------------------------------------- Print

namespace {

// Print of the current document of a tab: marked as listed, opened once.
void printMaster(TwDocsClienti *form, data::Query *master, const QString &prefix, QComboBox *leiCombo,
                 QComboBox *valutaCombo, data::DatasetModel *link)
{
    TwDocsClienti::requireRows(master);
    TwDocsClienti::requireNotEditing(master);
    const DocKey key = currentKey(master);
    // For example, prefix "Fact_" and document number "123" give "Fact_", then the document date
    // as year-month-day, then "_nr_123".
    const QString fileName = prefix + dateText(key.dataDoc) + QStringLiteral("_nr_") + key.nrDoc;
    // Exactly "Lei": any other text, other letter case included, is a currency.
    const bool lei = master->fieldByName(QStringLiteral("moneda")).asString() == QLatin1String("Lei");
    // The combo box is chosen from the document's currency, so the lei and currency versions of a
    // document can use different reports.
    const QString report = selectedReport(lei ? leiCombo : valutaCombo);

    fmxProcedures->printDocNume(key.dataDoc, key.tipDoc, key.nrDoc, true, report, fileName, kOpen, 1);
    form->setStatus(QStringLiteral("Printat"));
    // The master list is refreshed after printing so that the grid shows the document as it is now
    // stored.
    TwDocsClienti::refreshAndReload(master, link);
}

} // namespace

void TwDocsClienti::ButtonCmdPrintClick()
{
    printMaster(this, dmQiv_cl->dsDocClientiCmdC, QStringLiteral("CmdC_"), ComboBoxRaportPrintCmdC,
                ComboBoxRaportPrintCmdCValuta, LinkGridToDataSourcebsDocClientiCmdC);
}

void TwDocsClienti::ButtonAvzPrintClick()
{
    printMaster(this, dmQiv_cl->dsDocClientiAvzC, QStringLiteral("Aviz_"), ComboBoxRaportPrintAvzC,
                ComboBoxRaportPrintAvzCValuta, LinkGridToDataSourcebsDocClientiAvzC);
}

void TwDocsClienti::ButtonFactPrintClick()
{
    printMaster(this, dmQiv_cl->dsDocClientiFactCI, QStringLiteral("Fact_"), ComboBoxRaportPrintFactCI,
                ComboBoxRaportPrintFactCIValuta, LinkGridToDataSourcebsDocClientiFactCI);
}

// ---------------------------------------------------------------- DeclConf

namespace {

void printDeclConf(data::Query *master, data::Query *reports)
{
    TwDocsClienti::requireRows(master);
    TwDocsClienti::requireNotEditing(master);
    // The reports query is only checked here, not opened. It must already be open with exactly one
    // row, so zero rows and two or more rows are both refused.
    if (!reports->active() || reports->recordCount() != 1)
        throw ui::UserError(QStringLiteral(
            "In tabela raport_tipizate exista 0 sau mai mult de o inregistrare la tipizatul \"DeclConf\""));
    const DocKey key = currentKey(master);
    // The file name uses the document type and number, not the date. For example, type "AVZ" and
    // number "7" give "DeclConf_AVZ_nrDoc_7".
    const QString fileName = QStringLiteral("DeclConf_") + key.tipDoc + QStringLiteral("_nrDoc_") + key.nrDoc;
    // The cursor is moved to the query's single row before its r_java_service column is read.
    reports->first();
    const QString report = reports->fieldByName(QStringLiteral("r_java_service")).asString();
    fmxProcedures->printDocNume(key.dataDoc, key.tipDoc, key.nrDoc, false, report, fileName, kOpen, 1);
}

} // namespace

void TwDocsClienti::Button3Click()
{
    // Delivery notes and invoices both use the same dsRapTipizatDeclConf query.
    printDeclConf(dmQiv_cl->dsDocClientiAvzC, dsRapTipizatDeclConf);
}

void TwDocsClienti::Button2Click()
{
    printDeclConf(dmQiv_cl->dsDocClientiFactCI, dsRapTipizatDeclConf);
}

// ---------------------------------------------------------------- Mail of a delivery note

void TwDocsClienti::ButtonAvzClientMailClick()
{
    data::Query *avz = dmQiv_cl->dsDocClientiAvzC;
    // The note must have been printed first: a null data_listare refuses the e-mail before any
    // configuration is read.
    requireRows(avz);
    if (avz->fieldByName(QStringLiteral("data_listare")).isNull())
        throw ui::UserError(QStringLiteral("Avizul trebuie listat inainte de a fi transmis prin e-mail"));

    // Both queries are opened or refreshed on every click, so the stock setting and the e-mail
    // address are read as currently stored.
    openOrRefresh(dmCon->dsConfigQiv);
    openOrRefresh(dmQiv_cl->dsPartener);

    data::Query *config = dmCon->dsConfigQiv;
    // An empty configuration counts as no stock check.
    const bool verifStoc = !config->isEmpty()
                           && config->fieldByName(QStringLiteral("da_nu_verif_stoc_la_listare_factura")).asBoolean();
    // The stock check only applies when the configuration asks for it; the note must then have
    // da_nu_scazut_total_stoc set.
    if (verifStoc && !avz->fieldByName(QStringLiteral("da_nu_scazut_total_stoc")).asBoolean())
        throw ui::UserError(QStringLiteral("Avizul nu este operat in stoc ! Nu se poate lista."));

    data::Query *partener = dmQiv_cl->dsPartener;
    const QString emailAdr =
        partener->isEmpty() ? QString() : partener->fieldByName(QStringLiteral("email_adr")).asString();
    // Refused before anything is rendered: there is nobody to send it to.
    if (emailAdr.trimmed().isEmpty())
        throw ui::UserError(QStringLiteral("Nu aveti completata adresa de e-mail."));

    const DocKey key = currentKey(avz);
    // The number and the partner code are joined with no separator. For example, number "45" and
    // partner "P01" give "AVZC_45P01".
    const QString fileName =
        QStringLiteral("AVZC_") + key.nrDoc + partener->fieldByName(QStringLiteral("partener")).asString();
    const QString subject = QStringLiteral("Avizul nr. ") + key.nrDoc + QStringLiteral(" din ") + dateText(key.dataDoc);
    const QString body = QStringLiteral("Am transmis atasat avizul nr. ") + key.nrDoc + QStringLiteral(", din data ")
                         + dateText(key.dataDoc) + QStringLiteral(".");
    // The lei report whatever the note's currency.
    const QString report = selectedReport(ComboBoxRaportPrintAvzC);

    // printDocNume returns a path, and that path is sent as the only attachment of the e-mail.
    const QString path =
        fmxProcedures->printDocNume(key.dataDoc, key.tipDoc, key.nrDoc, true, report, fileName, kOpen, 0);
    // If sending throws, InsertDocEmail is not reached, so a failed send is not recorded.
    fmxProcedures->sendMailQIV(subject, body, emailAdr, {path});
    fmxProcedures->InsertDocEmail(key.dataDoc, key.tipDoc, key.nrDoc, dmCon->glUser, emailAdr);
    setStatus(kTrimis);
}

// ---------------------------------------------------------------- "E-mail facturi"

void TwDocsClienti::Button6CautaFactClick()
{
    data::Query *ds = dmQiv_cl->dsEmailFacturi;
    // The two date edits give the start and end of the search period as the parameters of the
    // e-mail list.
    ds->setParam(QStringLiteral("pDataIncep"), DateEditDataInceputEmail->readDate());
    ds->setParam(QStringLiteral("pDataSf"), DateEditDataSfEmail->readDate());
    openOrRefresh(ds);
}

void TwDocsClienti::Button6SendMailClick()
{
    data::Query *ds = dmQiv_cl->dsEmailFacturi;
    // The list must have been searched and must have rows, because all the values below come from
    // its current row.
    if (!ds->active() || ds->isEmpty())
        throw ui::UserError(QStringLiteral("Apasati butonul cauta."));
    const QString emailAdr = ds->fieldByName(QStringLiteral("email_adr")).asString();
    if (emailAdr.trimmed().isEmpty())
        throw ui::UserError(QStringLiteral("Nu aveti completata adresa de e-mail."));
    // The multi-invoice report query is only checked here, not opened, and its first row gives the
    // report name.
    if (!dsRapTipizateFactCIM->active() || dsRapTipizateFactCIM->isEmpty())
        throw ui::UserError(QStringLiteral("Nu aveti configurat raportul pentru transmiterea facturilor multi."));
    dsRapTipizateFactCIM->first();
    const QString report = dsRapTipizateFactCIM->fieldByName(QStringLiteral("r_java_service")).asString();

    // Each click sends only the invoice in the current row of the e-mail list.
    const DocKey key = currentKey(ds);
    const QString partener = ds->fieldByName(QStringLiteral("partener")).asString();
    // For example, number "12" gives "Factura_nr_12_data_" followed by the invoice date as
    // year-month-day.
    const QString fileName = QStringLiteral("Factura_nr_") + key.nrDoc + QStringLiteral("_data_") + dateText(key.dataDoc);
    const QString subject = partener + QStringLiteral(", factura nr. ") + key.nrDoc;
    const QString body = QStringLiteral("Va transmitem atasat factura nr. ") + key.nrDoc + QStringLiteral(", din data ")
                         + dateText(key.dataDoc) + QStringLiteral(".");

    const QString path =
        fmxProcedures->printDocNume(key.dataDoc, key.tipDoc, key.nrDoc, true, report, fileName, kOpen, 0);
    fmxProcedures->sendMailQIV(subject, body, emailAdr, {path});
    fmxProcedures->InsertDocEmail(key.dataDoc, key.tipDoc, key.nrDoc, dmCon->glUser, emailAdr);
    // The e-mail list is re-read after the send has been recorded, so the grid shows it as it is
    // now stored.
    refreshAndReload(ds, LinkGridToDataSourceBindSourceDB9);
    setStatus(kTrimis);
}
