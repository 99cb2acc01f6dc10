/*
 * Dialog that makes a delivery note or invoice from a client order, whose key the caller puts in
 * pDataDoc, pTipDoc and pNrDoc before ShowModal. FormShow resets the result flag, sets the date to
 * today, fills the currency list once, preselects the order's currency and runs a price check that
 * shows the verification box only when a difference exists. ButtonVerifica lets the user fix
 * prices through wDocVerificaPret. ButtonGenereaza runs one of three server procedures, chosen by
 * the selected radio button, then re-reads the order's linked documents and sets pDocGenerat.
 */
#include "screens/documents/u_wGenereazaDocDinDocClient.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "screens/documents/u_wDocsClienti.h"
#include "screens/documents/u_wDocVerificaPret.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Shared instance of this dialog; it stays null until something creates it.
TwGenereazaDocDinDocClient *wGenereazaDocDinDocClient = nullptr;

namespace {

// Every check box starts checked, so "limit to stock" and "consume stock" default to on in all
// three rows that use them.
QCheckBox *newCheck(QWidget *parent, const char *name, const QString &text)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(true);
    return c;
}

// Radio buttons start unchecked; they share GroupBoxTipDoc as parent, so Qt makes them mutually
// exclusive, and the constructor checks one of them.
QRadioButton *newRadio(QWidget *parent, const char *name, const QString &text)
{
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(QLatin1String(name));
    return r;
}

} // namespace

TwGenereazaDocDinDocClient::TwGenereazaDocDinDocClient(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wGenereazaDocDinDocClient"));
    setWindowTitle(QStringLiteral("Generare document"));

    // Owned by the dialog and run on each FormShow; it returns a single row whose dif_pret is true
    // when at least one line of the bound document has a price different from
    // o_afla_pret_articol's price without VAT.
    dsVerificaPret = new data::Query(dmCon->conQiv, this);
    dsVerificaPret->setObjectName(QStringLiteral("dsVerificaPret"));
    // a line where either price is missing does not count as a difference
    dsVerificaPret->setSQL(QStringLiteral(R"sql(
select exists (
  select 1
    from doc d
    join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
    cross join lateral o_afla_pret_articol(p.articol, d.partener, null) f
   where d.data_doc = :pdata_doc and d.tip_doc = :ptip_doc and d.nr_doc = :pnr_doc
     and p.pret <> f.ppret_vanz_fara_tva_lei) as dif_pret)sql"));

    // The parameter names listed for each procedure must match the names passed to setParam in
    // ButtonGenereazaClick.
    o_gen_fact_din_avizele_cmdc = new data::StoredProc(
        dmCon->conQiv, QStringLiteral("o_gen_fact_din_avizele_cmdc"),
        {QStringLiteral("pemitent"), QStringLiteral("pdatacmdc"), QStringLiteral("ptipcmdc"), QStringLiteral("pnrcmdc"),
         QStringLiteral("pmodgenerare"), QStringLiteral("pdatafact"), QStringLiteral("ptipfact"),
         QStringLiteral("pmonedafact"), QStringLiteral("pdataavzc"), QStringLiteral("ptipavzc"),
         QStringLiteral("pnravzc")},
        this);
    o_gen_fact_din_avizele_cmdc->setObjectName(QStringLiteral("o_gen_fact_din_avizele_cmdc"));
    o_gen_avz_fact_din_rest_livr_cmdc = new data::StoredProc(
        dmCon->conQiv, QStringLiteral("o_gen_avz_fact_din_rest_livr_cmdc"),
        {QStringLiteral("pemitent"), QStringLiteral("pdatadoc"), QStringLiteral("ptipdoc"), QStringLiteral("pnrdoc"),
         QStringLiteral("pmonedadoc"), QStringLiteral("pdatacmdc"), QStringLiteral("ptipcmdc"),
         QStringLiteral("pnrcmdc"), QStringLiteral("pinlimitastocului"), QStringLiteral("pscadestoc")},
        this);
    o_gen_avz_fact_din_rest_livr_cmdc->setObjectName(QStringLiteral("o_gen_avz_fact_din_rest_livr_cmdc"));
    // Unlike the other two procedures, this one has no document number or currency parameter.
    o_gen_avz_din_rest_livr_cmdc_locatii = new data::StoredProc(
        dmCon->conQiv, QStringLiteral("o_gen_avz_din_rest_livr_cmdc_locatii"),
        {QStringLiteral("pemitent"), QStringLiteral("pdatadoc"), QStringLiteral("ptipdoc"), QStringLiteral("pdatacmdc"),
         QStringLiteral("ptipcmdc"), QStringLiteral("pnrcmdc"), QStringLiteral("pinlimitastocului"),
         QStringLiteral("pscadestoc")},
        this);
    o_gen_avz_din_rest_livr_cmdc_locatii->setObjectName(QStringLiteral("o_gen_avz_din_rest_livr_cmdc_locatii"));

    DateEdit1 = new ui::DateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    ComboBoxMoneda = new QComboBox(this);
    ComboBoxMoneda->setObjectName(QStringLiteral("ComboBoxMoneda"));

    GroupBoxTipDoc = new QGroupBox(QStringLiteral("Tip document"), this);
    GroupBoxTipDoc->setObjectName(QStringLiteral("GroupBoxTipDoc"));
    RadioButtonAvz = newRadio(GroupBoxTipDoc, "RadioButtonAvz", QStringLiteral("Aviz client din rest de livrat"));
    RadioButtonFact = newRadio(GroupBoxTipDoc, "RadioButtonFact", QStringLiteral("Factura client din rest de livrat "));
    RadioButtonAvzPl = newRadio(GroupBoxTipDoc, "RadioButtonAvzPl",
                                QStringLiteral("Aviz client din rest de livrat pe puncte de lucru"));
    RadioButtonFactCumulat = newRadio(GroupBoxTipDoc, "RadioButtonFactCumulat",
                                      QStringLiteral("Factura client din avize nefacturate (cumulat)"));
    RadioButtonFactNecumulat = newRadio(GroupBoxTipDoc, "RadioButtonFactNecumulat",
                                        QStringLiteral("Factura client din avize nefacturate (necumulat)"));
    // Default choice, so exactly one mode is always selected when the dialog opens.
    RadioButtonAvz->setChecked(true);
    const QString limStoc = QStringLiteral("in limita stocului disponibil");
    const QString scadeStoc = QStringLiteral("ScadeStoc");
    CheckBoxAvzLimStoc = newCheck(GroupBoxTipDoc, "CheckBoxAvzLimStoc", limStoc);
    CheckBoxAvzScadeStoc = newCheck(GroupBoxTipDoc, "CheckBoxAvzScadeStoc", scadeStoc);
    CheckBoxFactLimStoc = newCheck(GroupBoxTipDoc, "CheckBoxFactLimStoc", limStoc);
    CheckBoxFactScadeStoc = newCheck(GroupBoxTipDoc, "CheckBoxFactScadeStoc", scadeStoc);
    CheckBoxAvzPlLimStoc = newCheck(GroupBoxTipDoc, "CheckBoxAvzPlLimStoc", limStoc);
    CheckBoxAvzPlScadeStoc = newCheck(GroupBoxTipDoc, "CheckBoxAvzPlScadeStoc", scadeStoc);
    // Rows 0 to 2 put each stock-producing mode beside its own two check boxes. Rows 3 and 4 span
    // all three columns because invoicing from existing notes takes no stock options.
    auto *tip = new QGridLayout(GroupBoxTipDoc);
    tip->addWidget(RadioButtonAvz, 0, 0);
    tip->addWidget(CheckBoxAvzLimStoc, 0, 1);
    tip->addWidget(CheckBoxAvzScadeStoc, 0, 2);
    tip->addWidget(RadioButtonFact, 1, 0);
    tip->addWidget(CheckBoxFactLimStoc, 1, 1);
    tip->addWidget(CheckBoxFactScadeStoc, 1, 2);
    tip->addWidget(RadioButtonAvzPl, 2, 0);
    tip->addWidget(CheckBoxAvzPlLimStoc, 2, 1);
    tip->addWidget(CheckBoxAvzPlScadeStoc, 2, 2);
    tip->addWidget(RadioButtonFactCumulat, 3, 0, 1, 3);
    tip->addWidget(RadioButtonFactNecumulat, 4, 0, 1, 3);

    GroupBoxVerifPret = new QGroupBox(QStringLiteral("Verificare preturi"), this);
    GroupBoxVerifPret->setObjectName(QStringLiteral("GroupBoxVerifPret"));
    LabelVerifPret = new QLabel(GroupBoxVerifPret);
    LabelVerifPret->setObjectName(QStringLiteral("LabelVerifPret"));
    ButtonVerifica = new QPushButton(QStringLiteral("Verifica"), GroupBoxVerifPret);
    ButtonVerifica->setObjectName(QStringLiteral("ButtonVerifica"));
    auto *verif = new QHBoxLayout(GroupBoxVerifPret);
    verif->addWidget(LabelVerifPret, 1);
    verif->addWidget(ButtonVerifica);

    ButtonGenereaza = new QPushButton(QStringLiteral("Genereaza Document"), this);
    ButtonGenereaza->setObjectName(QStringLiteral("ButtonGenereaza"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Data doc"), DateEdit1);
    form->addRow(QStringLiteral("Moneda doc"), ComboBoxMoneda);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ButtonGenereaza);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(GroupBoxTipDoc);
    lay->addWidget(GroupBoxVerifPret);
    lay->addLayout(bottom);

    // Verifica only goes through ui::guarded and leaves the dialog open, while Genereaza below
    // runs inside ui::acceptWith with mrOk.
    connect(ButtonVerifica, &QPushButton::clicked, this, ui::guarded([this] { ButtonVerificaClick(); }));
    connect(ButtonGenereaza, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [this] { ButtonGenereazaClick(); }, ui::mrOk); });
}

// Message shown when a mode that needs a currency is chosen but none is selected.
QString TwGenereazaDocDinDocClient::refuzMoneda()
{
    return QStringLiteral("Selectati moneda documentului.");
}

void TwGenereazaDocDinDocClient::ShowModal()
{
    // FormShow must run before the modal loop so the flag, date, currency and price check describe
    // the current order.
    FormShow();
    ui::execModal(this);
}

void TwGenereazaDocDinDocClient::FormShow()
{
    // Cleared on every show so an earlier run's success is not reported again; only a
    // ButtonGenereazaClick that gets past every execute sets it back to true.
    pDocGenerat = false;
    DateEdit1->setDate(QDate::currentDate());

    // The list is filled only while it is empty. dsMoneda is refreshed if already open, read to
    // the end and then closed. If it has no rows, the combo stays empty and the fill is tried
    // again on the next show.
    if (ComboBoxMoneda->count() == 0) {
        data::Query *m = dmCon->dsMoneda;
        if (m->active())
            m->refresh();
        else
            m->open();
        QStringList items;
        for (m->first(); !m->eof(); m->next())
            items << m->fieldByName(QStringLiteral("moneda")).asString();
        m->close();
        ComboBoxMoneda->addItems(items);
    }
    QString moneda;
    // The currency comes from the order's current row and stays empty when that dataset is closed
    // or has no rows. An empty value gives index -1, and findText also gives -1 when the currency
    // is not in the list, so no item is selected and ButtonGenereaza refuses until the user picks
    // one.
    if (dmQiv_cl && dmQiv_cl->dsDocClientiCmdC->active() && !dmQiv_cl->dsDocClientiCmdC->isEmpty())
        moneda = dmQiv_cl->dsDocClientiCmdC->fieldByName(QStringLiteral("moneda")).asString();
    ComboBoxMoneda->setCurrentIndex(moneda.isEmpty() ? -1 : ComboBoxMoneda->findText(moneda));

    // The key is rebound on each show so the check always concerns the order given by the caller;
    // an already open query is refreshed instead of reopened.
    dsVerificaPret->setParam(QStringLiteral("pdata_doc"), pDataDoc);
    dsVerificaPret->setParam(QStringLiteral("ptip_doc"), pTipDoc);
    dsVerificaPret->setParam(QStringLiteral("pnr_doc"), pNrDoc);
    if (dsVerificaPret->active())
        dsVerificaPret->refresh();
    else
        dsVerificaPret->open();
    // The box stays hidden when there is no difference, so Verifica is offered only when some
    // line's price differs.
    const bool dif = dsVerificaPret->fieldByName(QStringLiteral("dif_pret")).asBoolean();
    LabelVerifPret->setText(dif ? QStringLiteral("Exista articole cu pret diferit de politica de pret.") : QString());
    GroupBoxVerifPret->setVisible(dif);
}

void TwGenereazaDocDinDocClient::ButtonVerificaClick()
{
    // Hands the same order key to the price dialog. Its OK result re-reads the order lines and, if
    // the browser exists, its lines grid. dsVerificaPret is not re-run here, so the box stays
    // visible until the next FormShow.
    wDocVerificaPret->pDataDoc = pDataDoc;
    wDocVerificaPret->pTipDoc = pTipDoc;
    wDocVerificaPret->pNrDoc = pNrDoc;
    wDocVerificaPret->ShowModal([this](int modalResult) {
        if (modalResult != ui::mrOk)
            return;
        dmQiv_cl->dsDocPozClientiCmdC->refresh();
        if (wDocsClienti)
            wDocsClienti->LinkGridToDataSourcebsDocPozClientiCmdC->reload();
        LabelVerifPret->setText(QStringLiteral("Preturile au fost modificate."));
    });
}

void TwGenereazaDocDinDocClient::ButtonGenereazaClick()
{
    // Only the per-location note mode has no currency parameter, so every other mode requires a
    // selected currency.
    const bool cuMoneda = !RadioButtonAvzPl->isChecked();
    // the order's currency missing from the list: a document in no currency is never made
    if (cuMoneda && ComboBoxMoneda->currentIndex() < 0)
        throw ui::UserError(refuzMoneda());
    const QString moneda = ComboBoxMoneda->currentText();
    // The date is read through ui::dateOrNull before being passed to whichever procedure runs.
    const QVariant data = ui::dateOrNull(DateEdit1->readDate());
    const QString user = dmCon->glUser;

    // Both invoicing modes call the same procedure and differ only in the pmodgenerare text,
    // "Cumulat pe articol" or "Necumulat".
    if (RadioButtonFactCumulat->isChecked() || RadioButtonFactNecumulat->isChecked()) {
        data::StoredProc *p = o_gen_fact_din_avizele_cmdc;
        p->setParam(QStringLiteral("pemitent"), user);
        p->setParam(QStringLiteral("pdatacmdc"), pDataDoc);
        p->setParam(QStringLiteral("ptipcmdc"), pTipDoc);
        p->setParam(QStringLiteral("pnrcmdc"), pNrDoc);
        p->setParam(QStringLiteral("pmodgenerare"), RadioButtonFactCumulat->isChecked()
                                                         ? QStringLiteral("Cumulat pe articol")
                                                         : QStringLiteral("Necumulat"));
        p->setParam(QStringLiteral("pdatafact"), data);
        // The invoice type is fixed here, whatever document type the order has.
        p->setParam(QStringLiteral("ptipfact"), QStringLiteral("FactCI"));
        p->setParam(QStringLiteral("pmonedafact"), moneda);
        // the notes' key stays unassigned: every uninvoiced note of the order
        p->setParam(QStringLiteral("pdataavzc"), QVariant());
        p->setParam(QStringLiteral("ptipavzc"), QLatin1String(""));
        p->setParam(QStringLiteral("pnravzc"), QLatin1String(""));
        p->execute();
    } else if (RadioButtonAvzPl->isChecked()) {
        // Per-location notes always get type AVZ_C and use only their own row of stock check
        // boxes.
        data::StoredProc *p = o_gen_avz_din_rest_livr_cmdc_locatii;
        p->setParam(QStringLiteral("pemitent"), user);
        p->setParam(QStringLiteral("pdatadoc"), data);
        p->setParam(QStringLiteral("ptipdoc"), QStringLiteral("AVZ_C"));
        p->setParam(QStringLiteral("pdatacmdc"), pDataDoc);
        p->setParam(QStringLiteral("ptipcmdc"), pTipDoc);
        p->setParam(QStringLiteral("pnrcmdc"), pNrDoc);
        p->setParam(QStringLiteral("pinlimitastocului"), CheckBoxAvzPlLimStoc->isChecked());
        p->setParam(QStringLiteral("pscadestoc"), CheckBoxAvzPlScadeStoc->isChecked());
        p->execute();
    } else {
        // One procedure serves both remaining modes. The aviz flag chooses the document type and
        // which row's check boxes are read. pnrdoc is passed null, so no number is supplied from
        // here.
        const bool aviz = RadioButtonAvz->isChecked();
        data::StoredProc *p = o_gen_avz_fact_din_rest_livr_cmdc;
        p->setParam(QStringLiteral("pemitent"), user);
        p->setParam(QStringLiteral("pdatadoc"), data);
        p->setParam(QStringLiteral("ptipdoc"), aviz ? QStringLiteral("AVZ_C") : QStringLiteral("FactCI"));
        p->setParam(QStringLiteral("pnrdoc"), QVariant());
        p->setParam(QStringLiteral("pmonedadoc"), moneda);
        p->setParam(QStringLiteral("pdatacmdc"), pDataDoc);
        p->setParam(QStringLiteral("ptipcmdc"), pTipDoc);
        p->setParam(QStringLiteral("pnrcmdc"), pNrDoc);
        p->setParam(QStringLiteral("pinlimitastocului"),
                    (aviz ? CheckBoxAvzLimStoc : CheckBoxFactLimStoc)->isChecked());
        p->setParam(QStringLiteral("pscadestoc"), (aviz ? CheckBoxAvzScadeStoc : CheckBoxFactScadeStoc)->isChecked());
        p->execute();
    }

    // The linked-document list is refreshed only if it is already open. If any execute above
    // throws, neither this refresh nor the flag below runs, so pDocGenerat stays false.
    if (dmQiv_cl->dsCmdRefAvzFact->active())
        dmQiv_cl->dsCmdRefAvzFact->refresh();
    pDocGenerat = true;
}
