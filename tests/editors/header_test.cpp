/*
 * Exercises the three document header editors against the browser's lists. Most tests insert "E-"
 * documents, search the matching tab and locate one, so its editor shows that row. They then press
 * lookup, clear or date buttons, with each picker answered by a `ui::ScriptedDialogs` seam. Checks
 * cover the dataset state (a lookup moves Browse to Edit but leaves Insert as it is), the field
 * values, the bound edits, and that the database changes only after post. `kHeaders` pairs each
 * kind with a document number and its editor, so most tests loop over all three.
 */
#include "platform/ui/Navigator.h"

#include "EditorsTestSupport.h"

#include <QCloseEvent>
#include <QKeyEvent>

using namespace edtest;

namespace {

// `editor` holds a captureless lambda, converted to a function pointer, that reads the global when
// called. This means the form is looked up while a test runs, not when this array is initialised
// before the environment has made the forms.
struct HeaderCase
{
    const char *kind;
    const char *nr;
    DocHeaderEditor *(*editor)();
};

// The order Cmd_C, AVZ_C, FactCI matters: TabFollowsTheLayout picks editors by index 0, 1, 2.
const HeaderCase kHeaders[] = {
    {"Cmd_C", "E-C1", [] { return static_cast<DocHeaderEditor *>(wDocCmdC); }},
    {"AVZ_C", "E-A1", [] { return static_cast<DocHeaderEditor *>(wDocAvzC); }},
    {"FactCI", "E-F1", [] { return static_cast<DocHeaderEditor *>(wDocFactCI); }},
};

class HeaderEditors : public EditorsTest
{
protected:
    // Each kind's document, with a currency, a rate and a work point to be overwritten; the
    // list searched and the document current.
    void openDocuments()
    {
        // Every document gets curs 4.9750, a work point and obs_txt 'obs', so each test can see
        // them overwritten, nulled or kept.
        for (const HeaderCase &h : kHeaders) {
            doc(QString::fromLatin1(h.kind), QString::fromLatin1(h.nr), 2,
                QStringLiteral("curs, partener_punct_lucru, obs_txt"), QStringLiteral("4.9750, 'PL vechi', 'obs'"));
        }
        // a currency that none of the choices below gives
        sql("update doc set moneda = 'USD' where nr_doc like 'E-%'");
        // Searching each tab after all inserts lets every list include its document. Locating
        // makes it the current row that the editor shows.
        for (const HeaderCase &h : kHeaders) {
            search(QString::fromLatin1(h.kind));
            ASSERT_TRUE(locateDoc(QString::fromLatin1(h.kind), QString::fromLatin1(h.nr)));
        }
    }
};

TEST_F(HeaderEditors, EditorShowsTheGridsRowAndMovesWithIt)
{
    // Two delivery notes with different groups and remarks, so following the row shows in several
    // edits.
    doc(QStringLiteral("AVZ_C"), QStringLiteral("E-A1"), 2, QStringLiteral("gr_doc"), QStringLiteral("'E-Retail'"));
    doc(QStringLiteral("AVZ_C"), QStringLiteral("E-A2"), 3, QStringLiteral("gr_doc, obs_txt"),
        QStringLiteral("'E-Online', 'a doua'"));
    search(QStringLiteral("AVZ_C"));
    ASSERT_TRUE(locateDoc(QStringLiteral("AVZ_C"), QStringLiteral("E-A1")));
    // Opens the note editor on the browser's current row, E-A1.
    wDocsClienti->ButtonAvzEditClick();
    EXPECT_TRUE(wDocAvzC->isVisible());
    EXPECT_EQ(wDocAvzC->EditNrDoc->text(), QStringLiteral("E-A1"));
    EXPECT_EQ(wDocAvzC->EditGrDoc->text(), QStringLiteral("E-Retail"));

    // moving in the editor moves the browser's row, and the other way round
    data::Dataset *ds = dmQiv_cl->dsDocClientiAvzC;
    // Next moves the shared dataset to E-A2, the row after E-A1 in the list, and the editor's
    // edits follow.
    ASSERT_TRUE(wDocAvzC->BindNavigator1->click(ui::Navigator::Next));
    EXPECT_EQ(field(ds, "nr_doc"), QStringLiteral("E-A2"));
    EXPECT_EQ(wDocAvzC->EditNrDoc->text(), QStringLiteral("E-A2"));
    EXPECT_EQ(wDocAvzC->EditObs->text(), QStringLiteral("a doua"));
    EXPECT_EQ(wDocAvzC->EditGrDoc->text(), QStringLiteral("E-Online")) << "the group edit does not follow the row";
    // currentRow counts from 0 and recNo from 1, so recNo 2 must show as grid row 1.
    EXPECT_EQ(wDocsClienti->LinkGridToDataSourcebsDocClientiAvzC->currentRow(), ds->recNo() - 1);
    // Locating through the browser moves the editor back as well.
    ASSERT_TRUE(locateDoc(QStringLiteral("AVZ_C"), QStringLiteral("E-A1")));
    EXPECT_EQ(wDocAvzC->EditNrDoc->text(), QStringLiteral("E-A1"));

    // the three header buttons of the browser show their editors
    wDocsClienti->ButtonCmdEditClick();
    // Together with the Cmd button above, each header button shows its own editor and stays
    // enabled afterwards.
    wDocsClienti->ButtonFactEditClick();
    EXPECT_TRUE(wDocCmdC->isVisible());
    EXPECT_TRUE(wDocFactCI->isVisible());
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{wDocsClienti->ButtonCmdEdit, wDocsClienti->ButtonAvzEdit,
                                                                     wDocsClienti->ButtonFactEdit})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(HeaderEditors, TypedTextIsWrittenWhenTheUserLeavesTheEdit)
{
    openDocuments();
    data::Dataset *ds = dmQiv_cl->dsDocClientiCmdC;
    QLineEdit *e = wDocCmdC->EditObs;
    // A keystroke alone leaves the dataset in Browse with the stored 'obs'. Only leaving the edit
    // puts it in Edit and writes "nou".
    e->setText(QStringLiteral("nou"));
    emit e->textEdited(QStringLiteral("nou"));
    EXPECT_EQ(ds->state(), data::DatasetState::Browse) << "written per keystroke";
    EXPECT_EQ(field(ds, "obs_txt"), QStringLiteral("obs"));
    emit e->editingFinished();
    EXPECT_EQ(ds->state(), data::DatasetState::Edit);
    EXPECT_EQ(field(ds, "obs_txt"), QStringLiteral("nou"));
    // Post is what stores the text in the database.
    ds->post();
    EXPECT_EQ(value("select obs_txt from doc where nr_doc = 'E-C1'"), QStringLiteral("nou"));

    // read-only controls take no typing
    for (QLineEdit *ro : {wDocCmdC->EditPartener, wDocCmdC->EditPlPartener, wDocCmdC->EditMagazie, wDocCmdC->EditComInt,
                          wDocCmdC->EditComisionar, wDocCmdC->EditDataDoc})
        EXPECT_TRUE(ro->isReadOnly()) << ro->objectName().toStdString();
    // The currency box takes typing, unlike the lookup-only boxes above.
    EXPECT_FALSE(wDocCmdC->EditMoneda->isReadOnly());
}

TEST_F(HeaderEditors, PartnerLookupWritesPartnerWorkPointCurrencyAndClearsTheRate)
{
    openDocuments();
    struct Choice
    {
        const char *partner;
        const char *workPoint;
        const char *moneda;
        const char *shownPL;
    };
    // 'E-Fara Moneda' has no default currency, yet the editor is expected to write 'Lei' and an
    // empty work point. 'E-Cu Euro' gives EUR and the chosen work point. Both replace the 'USD'
    // set by openDocuments and null curs 4.9750.
    const Choice choices[] = {
        {"E-Fara Moneda", nullptr, "Lei", ""},        // no default currency, no work point: both overwritten
        {"E-Cu Euro", "E-PL Magazin", "EUR", "E-PL Magazin"},
    };
    for (const HeaderCase &h : kHeaders) {
        for (const Choice &c : choices) {
            SCOPED_TRACE(std::string(h.kind) + " " + c.partner);
            DocHeaderEditor *ed = h.editor();
            data::Dataset *ds = ed->dataset();
            ui::ScriptedDialogs seam;
            answerPartner(seam, QString::fromLatin1(c.partner),
                          c.workPoint ? QString::fromLatin1(c.workPoint) : QString());
            ed->EllipsesEditButtonPartenerClick();
            // Exactly one modal opened per lookup: the partner picker.
            EXPECT_EQ(seam.modals(), QStringList{QStringLiteral("mParteneriCauta")});
            EXPECT_EQ(ds->state(), data::DatasetState::Edit);
            EXPECT_EQ(field(ds, "partener"), QString::fromLatin1(c.partner));
            EXPECT_EQ(field(ds, "partener_punct_lucru"), QString::fromLatin1(c.shownPL));
            EXPECT_EQ(field(ds, "moneda"), QString::fromLatin1(c.moneda));
            EXPECT_TRUE(isNull(ds, "curs"));
            EXPECT_EQ(ed->EditPartener->text(), QString::fromLatin1(c.partner));
            EXPECT_EQ(ed->EditPlPartener->text(), QString::fromLatin1(c.shownPL));
            EXPECT_EQ(ed->EditMoneda->text(), QString::fromLatin1(c.moneda));
            EXPECT_EQ(ed->EditCurs->text(), QString());
            // nothing stored until the user posts
            EXPECT_EQ(value(QStringLiteral("select partener from doc where nr_doc = '%1'").arg(QLatin1String(h.nr))),
                      QStringLiteral("E-Client"));
            // Cancel restores the row, so the next choice starts again from 'USD'.
            ds->cancel();
            EXPECT_EQ(field(ds, "moneda"), QStringLiteral("USD"));
        }
    }
    // a posted choice is stored
    ui::ScriptedDialogs seam;
    answerPartner(seam, QStringLiteral("E-Fara Moneda"));
    wDocFactCI->EllipsesEditButtonPartenerClick();
    wDocFactCI->dataset()->post();
    // A null operand makes the whole || result null, hence the coalesce calls. "E-Fara
    // Moneda||Lei|<null>" shows the work point stored as an empty string, not as null, and curs
    // stored as null.
    EXPECT_EQ(value("select partener || '|' || coalesce(partener_punct_lucru, '<null>') || '|' || moneda || '|' ||"
                    " coalesce(curs::text, '<null>') from doc where nr_doc = 'E-F1'"),
              QStringLiteral("E-Fara Moneda||Lei|<null>"));
}

TEST_F(HeaderEditors, CancelledPickerChangesNothing)
{
    openDocuments();
    ui::ScriptedDialogs seam;
    // Every picker the header can open answers Cancel, so each button below reaches its dialog
    // without a row being chosen.
    for (const char *p : {"mParteneriCauta", "wMagazieCauta", "mMonedaCauta", "wLocalitateJudetTara",
                          "wComisionarCauta", "wTransportatorCauta", "wModLivrareMarfaCauta"})
        cancelPicker(seam, QString::fromLatin1(p));
    DocHeaderEditor *ed = wDocCmdC;
    ed->EllipsesEditButtonPartenerClick();
    ed->EllipsesEditButtonMagazieClick();
    ed->EllipsesEditButtonMonedaClick();
    ed->EllipsesEditButtonJudetClick();
    ed->EllipsesEditButtonComisionarClick();
    ed->EllipsesEditButtonTransportatorClick();
    ed->EllipsesEditButtonModLivrMarfaClick();
    // Seven buttons, seven modals: each opened its picker exactly once.
    EXPECT_EQ(seam.modals().size(), 7);
    EXPECT_EQ(ed->dataset()->state(), data::DatasetState::Browse);
    // The dataset stayed in Browse and curs keeps its text "4.975", so a cancelled picker writes
    // nothing.
    EXPECT_EQ(field(ed->dataset(), "curs"), QStringLiteral("4.975"));
}

TEST_F(HeaderEditors, CurrencyLookupClearsTheRateEvenForTheSameCurrency)
{
    openDocuments();
    for (const HeaderCase &h : kHeaders) {
        SCOPED_TRACE(h.kind);
        DocHeaderEditor *ed = h.editor();
        data::Dataset *ds = ed->dataset();
        // Both choices differ from the 'USD' that openDocuments stores, and each must null curs.
        for (const char *m : {"Lei", "EUR"}) {
            ui::ScriptedDialogs seam;
            answerMoneda(seam, QString::fromLatin1(m));
            ed->EllipsesEditButtonMonedaClick();
            // The picker is given the document's current currency before it opens.
            EXPECT_EQ(mMonedaCauta->pMoneda, QStringLiteral("USD")) << "picker not given the current currency";
            EXPECT_EQ(field(ds, "moneda"), QString::fromLatin1(m));
            EXPECT_TRUE(isNull(ds, "curs"));
            EXPECT_EQ(ed->EditMoneda->text(), QString::fromLatin1(m));
            EXPECT_EQ(ed->EditCurs->text(), QString());
            // Cancel brings back 'USD' and the rate for the next choice.
            ds->cancel();
        }
    }
    // OK with no currency selected (the current one was not in the list): nothing is written
    ui::ScriptedDialogs seam;
    // The selection is cleared and mrOk returned directly, without ButtonOK, which gives an OK
    // with nothing chosen.
    seam.onModal(QStringLiteral("mMonedaCauta"), [](QDialog *) {
        mMonedaCauta->ListBoxMoneda->clearSelection();
        return int(ui::mrOk);
    });
    wDocCmdC->EllipsesEditButtonMonedaClick();
    EXPECT_EQ(wDocCmdC->dataset()->state(), data::DatasetState::Browse);
    EXPECT_EQ(field(wDocCmdC->dataset(), "curs"), QStringLiteral("4.975"));
}

TEST_F(HeaderEditors, BothAddressLookupsWriteCountyLocalityAndCountyCode)
{
    openDocuments();
    for (const HeaderCase &h : kHeaders) {
        DocHeaderEditor *ed = h.editor();
        // The county and locality buttons open the same picker. The handler is registered again on
        // a fresh seam for each press.
        for (bool byLocality : {false, true}) {
            SCOPED_TRACE(std::string(h.kind) + (byLocality ? " locality" : " county"));
            ui::ScriptedDialogs seam;
            answerRow(seam, wLocalitateJudetTara, wLocalitateJudetTara->dsLocalitateJudetTara,
                      QStringLiteral("localitate"), QStringLiteral("E-Oras"));
            byLocality ? ed->EllipsesEditButtonLocalitateClick() : ed->EllipsesEditButtonJudetClick();
            data::Dataset *ds = ed->dataset();
            EXPECT_EQ(ds->state(), data::DatasetState::Edit);
            // Expects the locality row's lower-case county spelling and the county's code 'EJ',
            // though the county row itself says 'E-Judet'.
            EXPECT_EQ(field(ds, "adr_livrare_judet"), QStringLiteral("e-judet"));
            EXPECT_EQ(field(ds, "adr_livrare_localitate"), QStringLiteral("E-Oras"));
            EXPECT_EQ(field(ds, "adr_livrare_cod_iso_judet"), QStringLiteral("EJ"));
            EXPECT_EQ(ed->EditJudet->text(), QStringLiteral("e-judet"));
            EXPECT_EQ(ed->EditLocalitate->text(), QStringLiteral("E-Oras"));
            EXPECT_EQ(ed->EditCodIsoJudet->text(), QStringLiteral("EJ"));
            ds->cancel();
        }
    }
}

TEST_F(HeaderEditors, OtherLookupsWriteTheirFields)
{
    openDocuments();
    ui::ScriptedDialogs seam;
    // One seam holds all five handlers; each picker opens once below, in any order.
    answerRow(seam, wComisionarCauta, wComisionarCauta->dsComisionar, QStringLiteral("emitent"), QStringLiteral("E-Agent"));
    answerRow(seam, wTransportatorCauta, wTransportatorCauta->dsDiscountAlteTransp, QStringLiteral("transport"),
              QStringLiteral("E-Curier"));
    answerRow(seam, wModLivrareMarfaCauta, wModLivrareMarfaCauta->dsModLivrMarfa, QStringLiteral("mod_livrare_marfa"),
              QStringLiteral("E-Ridicare"));
    answerMagazie(seam, QStringLiteral("EM2"));
    // Like the partner picker, this one is driven through Button1, a locate in dmQiv_cl->dsComInt,
    // then Button2.
    seam.onModal(QStringLiteral("wComIntCauta"), [](QDialog *) {
        wComIntCauta->Button1->click();
        EXPECT_TRUE(dmQiv_cl->dsComInt->locate(QStringLiteral("com_int"), QStringLiteral("E-CI")));
        wComIntCauta->Button2->click();
        return ui::ScriptedDialogs::UseDialogResult;
    });
    DocHeaderEditor *ed = wDocCmdC;
    ed->EllipsesEditButtonComisionarClick();
    ed->EllipsesEditButtonTransportatorClick();
    ed->EllipsesEditButtonModLivrMarfaClick();
    ed->EllipsesEditButtonMagazieClick();
    wDocCmdC->EllipsesEditButtonComIntClick();
    // Every modal that opened had a handler, so each button did reach its picker.
    EXPECT_TRUE(seam.unscriptedModals().isEmpty());
    wDocCmdC->dataset()->post();
    // concat_ws skips nulls, so a field that was not written would shorten the string instead of
    // nulling it.
    EXPECT_EQ(value("select concat_ws('|', comisionar, transport, mod_livrare_marfa, magazie_sursa, com_int) from doc"
                    " where nr_doc = 'E-C1'"),
              QStringLiteral("E-Agent|E-Curier|E-Ridicare|EM2|E-CI"));
    EXPECT_EQ(wDocCmdC->EditComInt->text(), QStringLiteral("E-CI"));

    // subtype of a delivery note: the picker lists the note's type
    answerRow(seam, wTipDocFel, wTipDocFel->dsTipDocFel, QStringLiteral("tip_doc_fel"), QStringLiteral("E-Mostre"));
    wDocAvzC->EllipsesEditButtonTipDocFelClick();
    // The subtype picker is expected to be limited to the note's own tip_doc.
    EXPECT_EQ(wTipDocFel->paramTipDoc, QStringLiteral("AVZ_C"));
    EXPECT_EQ(field(wDocAvzC->dataset(), "tip_doc_fel"), QStringLiteral("E-Mostre"));
    EXPECT_EQ(wDocAvzC->EditTipDocFel->text(), QStringLiteral("E-Mostre"));

    // destination warehouse of a note: the source stays
    answerMagazie(seam, QStringLiteral("EM2"));
    // The destination lookup writes magazie_dest only; magazie_sursa keeps the 'EM1' set by doc.
    wDocAvzC->EllipsesEditButtonMagazieDestClick();
    EXPECT_EQ(field(wDocAvzC->dataset(), "magazie_dest"), QStringLiteral("EM2"));
    EXPECT_EQ(field(wDocAvzC->dataset(), "magazie_sursa"), QStringLiteral("EM1"));
    EXPECT_EQ(wDocAvzC->EditMagazieDest->text(), QStringLiteral("EM2"));
    EXPECT_EQ(wDocAvzC->EditMagazie->text(), QStringLiteral("EM1"));
    wDocAvzC->dataset()->post();
    EXPECT_EQ(value("select tip_doc_fel || '|' || magazie_dest || '|' || magazie_sursa from doc where nr_doc = 'E-A1'"),
              QStringLiteral("E-Mostre|EM2|EM1"));
}

TEST_F(HeaderEditors, DocumentGroupFollowsTheRowAndItsClearButtonClearsTheField)
{
    doc(QStringLiteral("AVZ_C"), QStringLiteral("E-A1"), 2);
    search(QStringLiteral("AVZ_C"));
    ASSERT_TRUE(locateDoc(QStringLiteral("AVZ_C"), QStringLiteral("E-A1")));
    data::Dataset *ds = wDocAvzC->dataset();

    ui::ScriptedDialogs seam;
    answerRow(seam, wGrDocCauta, wGrDocCauta->dsGrDoc, QStringLiteral("gr_doc"), QStringLiteral("E-Online"));
    wDocAvzC->EllipsesEditButtonGrDocClick();
    EXPECT_EQ(field(ds, "gr_doc"), QStringLiteral("E-Online"));
    EXPECT_EQ(wDocAvzC->EditGrDoc->text(), QStringLiteral("E-Online"));
    ds->post();
    EXPECT_EQ(value("select gr_doc from doc where nr_doc = 'E-A1'"), QStringLiteral("E-Online"));

    // Clearing a posted row moves it to Edit again, and the field becomes null, not an empty
    // string.
    wDocAvzC->ClearEditButtonGrDoc->trigger();
    EXPECT_EQ(ds->state(), data::DatasetState::Edit);
    EXPECT_TRUE(isNull(ds, "gr_doc"));
    EXPECT_EQ(wDocAvzC->EditGrDoc->text(), QString());
    ds->post();
    // coalesce proves the stored value is a real null.
    EXPECT_EQ(value("select coalesce(gr_doc, '<null>') from doc where nr_doc = 'E-A1'"), QStringLiteral("<null>"));
}

TEST_F(HeaderEditors, ClearButtonsEmptyTheirFields)
{
    openDocuments();
    // Set in the database, then re-read with refreshRecord so the editor shows them before they
    // are cleared.
    sql("update doc set comisionar = 'E-Agent', transport = 'E-Curier', mod_livrare_marfa = 'E-Ridicare' where nr_doc = 'E-F1'");
    dmQiv_cl->dsDocClientiFactCI->refreshRecord();
    DocHeaderEditor *ed = wDocFactCI;
    EXPECT_EQ(ed->EditComisionar->text(), QStringLiteral("E-Agent"));
    // Each clear action empties its box. The count query below checks that all five fields reach
    // the database as null, including the work point, which the partner lookup stores as an empty
    // string.
    for (QAction *a : {ed->ClearEditButtonMagazie, ed->ClearEditButtonPlPartener, ed->ClearEditButtonComisionar,
                       ed->ClearEditButtonTransportator, ed->ClearEditButtonModLivrMarfa})
        a->trigger();
    for (QLineEdit *e : {ed->EditMagazie, ed->EditPlPartener, ed->EditComisionar, ed->EditTransportator, ed->EditModLivrMarfa})
        EXPECT_EQ(e->text(), QString()) << e->objectName().toStdString();
    ed->dataset()->post();
    EXPECT_EQ(value("select count(*) from doc where nr_doc = 'E-F1' and magazie_sursa is null and partener_punct_lucru"
                    " is null and comisionar is null and transport is null and mod_livrare_marfa is null"),
              QStringLiteral("1"));
}

TEST_F(HeaderEditors, DateClearButtonsGiveNullDates)
{
    openDocuments();
    // data_inchidere and data_anulare take now(), the others whole days. Every master's current
    // row is refreshed so the editors show them.
    sql("update doc set data_emitere = current_date, data_livrare = current_date + 1, data_inchidere = now(),"
        " data_anulare = now(), data_expediere = current_date where nr_doc like 'E-%'");
    for (const HeaderCase &h : kHeaders)
        master(QString::fromLatin1(h.kind))->refreshRecord();

    // A precondition check that the closing date was loaded, so the isNull checks below mean
    // something.
    EXPECT_FALSE(wDocCmdC->DateEditCmdDataInchidere->isNull());
    wDocCmdC->ButtonClearDataEmitere->click();
    wDocCmdC->ButtonClearDataLivrare->click();
    wDocCmdC->ButtonClearDataInchidere->click();
    wDocCmdC->ButtonClearDataAnulare->click();
    for (ui::DateEdit *d : {wDocCmdC->DateEditCmdDataEmitere, wDocCmdC->DateEditCmdDataLivrare,
                            wDocCmdC->DateEditCmdDataInchidere, wDocCmdC->DateEditCmdDataAnulare})
        EXPECT_TRUE(d->isNull()) << d->objectName().toStdString();
    wDocCmdC->dataset()->post();
    EXPECT_EQ(value("select count(*) from doc where nr_doc = 'E-C1' and data_emitere is null and data_livrare is null"
                    " and data_inchidere is null and data_anulare is null"),
              QStringLiteral("1"));

    // Clearing a date alone moves the note's dataset to Edit, as the lookups do.
    wDocAvzC->ButtonClearDataExpediere->click();
    EXPECT_TRUE(wDocAvzC->DateEditDataExpediere->isNull());
    EXPECT_EQ(wDocAvzC->dataset()->state(), data::DatasetState::Edit);
    wDocAvzC->dataset()->post();
    // The invoice uses the Click slot directly rather than the button.
    wDocFactCI->ButtonClearDataEmitereClick();
    wDocFactCI->dataset()->post();
    // Each equality is true only when the right date is null for that kind: E-A1 must lack
    // data_expediere and keep data_emitere, and E-F1 the reverse. A count of 2 means each editor
    // cleared only its own date.
    EXPECT_EQ(value("select count(*) from doc where nr_doc in ('E-A1', 'E-F1') and (data_expediere is null) ="
                    " (tip_doc = 'AVZ_C') and (data_emitere is null) = (tip_doc = 'FactCI')"),
              QStringLiteral("2"));
    // a date typed into the editor is written when it is complete
    wDocFactCI->DateEditFactDataScadenta->setDate(QDate(2031, 5, 17));
    // setDate alone is not taken as user input, so the signal a user's edit would give is emitted
    // by hand.
    emit wDocFactCI->DateEditFactDataScadenta->userDateChanged(QDate(2031, 5, 17));
    wDocFactCI->dataset()->post();
    EXPECT_EQ(value("select data_scadenta::text from doc where nr_doc = 'E-F1'"), QStringLiteral("2031-05-17"));
}

TEST_F(HeaderEditors, LookupOnANewRowKeepsItInInsertState)
{
    // No document is inserted. The list only has to be open so append can add a new row.
    search(QStringLiteral("FactCI"));
    data::Dataset *ds = wDocFactCI->dataset();
    ds->append();
    ASSERT_EQ(ds->state(), data::DatasetState::Insert);
    ui::ScriptedDialogs seam;
    answerPartner(seam, QStringLiteral("E-Cu Euro"), QStringLiteral("E-PL Depozit"));
    answerMagazie(seam, QStringLiteral("EM2"));
    wDocFactCI->EllipsesEditButtonPartenerClick();
    wDocFactCI->EllipsesEditButtonMagazieClick();
    // The lookups fill the new row without turning Insert into Edit. 'E-Cu Euro' brings EUR and
    // the chosen work point.
    EXPECT_EQ(ds->state(), data::DatasetState::Insert);
    EXPECT_EQ(field(ds, "partener"), QStringLiteral("E-Cu Euro"));
    EXPECT_EQ(field(ds, "partener_punct_lucru"), QStringLiteral("E-PL Depozit"));
    EXPECT_EQ(field(ds, "moneda"), QStringLiteral("EUR"));
    EXPECT_EQ(field(ds, "magazie_sursa"), QStringLiteral("EM2"));
    ds->cancel();
}

TEST_F(HeaderEditors, ReferenceLookupAndClear)
{
    // E-C9 (5 days back) is given to the invoice's partner below, while E-C8 stays with
    // 'E-Client'.
    doc(QStringLiteral("Cmd_C"), QStringLiteral("E-C9"), 5);
    doc(QStringLiteral("Cmd_C"), QStringLiteral("E-C8"), 4); // another partner's order
    doc(QStringLiteral("FactCI"), QStringLiteral("E-F1"), 2);
    sql("update doc set partener = 'E-Cu Euro' where nr_doc in ('E-C9', 'E-F1')");
    search(QStringLiteral("FactCI"));
    ASSERT_TRUE(locateDoc(QStringLiteral("FactCI"), QStringLiteral("E-F1")));
    data::Dataset *ds = wDocFactCI->dataset();

    ui::ScriptedDialogs seam;
    answerRow(seam, wDocRefCauta, wDocRefCauta->dsComenzi, QStringLiteral("nr_doc"), QStringLiteral("E-C9"));
    wDocFactCI->ButtonReferintaCauta->click();
    // The reference picker gets the invoice's partner and lists only that partner's orders, so
    // E-C8 cannot be found.
    EXPECT_EQ(wDocRefCauta->pPartener, QStringLiteral("E-Cu Euro"));
    EXPECT_FALSE(wDocRefCauta->dsComenzi->locate(QStringLiteral("nr_doc"), QStringLiteral("E-C8")));
    const QDate orderDate = QDate::currentDate().addDays(-5);
    // data_doc_baza is the chosen order's own date, 5 days back, not the invoice's.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("data_doc_baza")).asDate(), orderDate);
    EXPECT_EQ(field(ds, "tip_doc_baza"), QStringLiteral("Cmd_C"));
    EXPECT_EQ(field(ds, "nr_doc_baza"), QStringLiteral("E-C9"));
    EXPECT_EQ(wDocFactCI->DateEditDataDocBaza->date(), orderDate);
    EXPECT_EQ(wDocFactCI->EditNrDocBaza->text(), QStringLiteral("E-C9"));
    ds->post();

    // Clearing shows no message and puts the dataset in Edit. "<null>||" shows the date stored as
    // null and the type and number as empty strings.
    wDocFactCI->ButtonReferintaClear->click();
    EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join(u'|').toStdString();
    EXPECT_EQ(ds->state(), data::DatasetState::Edit);
    EXPECT_TRUE(wDocFactCI->DateEditDataDocBaza->isNull());
    EXPECT_EQ(wDocFactCI->EditTipDocBaza->text(), QString());
    ds->post();
    EXPECT_EQ(value("select coalesce(data_doc_baza::text, '<null>') || '|' || coalesce(tip_doc_baza, '<null>') || '|' ||"
                    " coalesce(nr_doc_baza, '<null>') from doc where nr_doc = 'E-F1'"),
              QStringLiteral("<null>||"));
}

TEST_F(HeaderEditors, CloseIsRefusedWhileEditingAndAllowedAfterPostOrCancel)
{
    openDocuments();
    for (const HeaderCase &h : kHeaders) {
        SCOPED_TRACE(h.kind);
        DocHeaderEditor *ed = h.editor();
        ed->show();
        ui::ScriptedDialogs seam;
        answerMagazie(seam, QStringLiteral("EM2"));
        // The warehouse lookup leaves the dataset in Edit, which is the state close must refuse.
        ed->EllipsesEditButtonMagazieClick();
        // The refusal is shown through the seam as the message checked below, and FormClose throws
        // a ui::UserError with the same text.
        EXPECT_FALSE(ed->close());
        EXPECT_TRUE(ed->isVisible());
        EXPECT_EQ(seam.messages(), QStringList{QStringLiteral("Apasati tasta comit sau cancel!")});
        try {
            ed->FormClose();
            ADD_FAILURE() << "FormClose did not refuse";
        } catch (const ui::UserError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Apasati tasta comit sau cancel!"));
        }
        // Posting through the navigator ends the edit, and close then succeeds.
        ASSERT_TRUE(ed->BindNavigator1->click(ui::Navigator::Post));
        EXPECT_TRUE(ed->close());
        EXPECT_FALSE(ed->isVisible());

        // text typed and not yet written keeps the form open too instead of being dropped
        ed->show();
        // Only textEdited is emitted. The close attempt itself writes the pending text into the
        // field and refuses, so the text is not lost silently.
        ed->EditObs->setText(QStringLiteral("nescris"));
        emit ed->EditObs->textEdited(QStringLiteral("nescris"));
        EXPECT_FALSE(ed->close());
        EXPECT_EQ(field(ed->dataset(), "obs_txt"), QStringLiteral("nescris"));
        ASSERT_TRUE(ed->BindNavigator1->click(ui::Navigator::Cancel));
        EXPECT_TRUE(ed->close());
    }
    // All three warehouse changes were posted. The later cancels dropped only the typed remark.
    EXPECT_EQ(value("select count(*) from doc where nr_doc like 'E-%' and magazie_sursa = 'EM2'"), QStringLiteral("3"));
}

} // namespace

// Tab goes through a header editor's boxes as they are laid out: the boxes each kind adds after
// "Magazie" come in their place, and after "Observatii" the boxes below it, not back up.
TEST_F(HeaderEditors, TabFollowsTheLayout)
{
    struct Case
    {
        DocHeaderEditor *(*editor)();
        // The last entry decides how many Tab presses are sent.
        QStringList fromMagazie; // the boxes Tab reaches from "Magazie", in order
    };
    // FactCI ends on "dateText", an inner box of a date editor. The check after the loop confirms
    // which date editor it belongs to.
    const Case cases[] = {
        {kHeaders[0].editor,
         {"EditMagazie", "EditComInt", "EditMoneda", "EditCurs", "EditComisionar", "EditObs", "EditTransportator"}},
        {kHeaders[1].editor,
         {"EditMagazie", "EditMagazieDest", "EditTipDocFel", "EditGrDoc", "EditMoneda", "EditCurs", "EditComisionar",
          "EditObs", "EditTransportator"}},
        {kHeaders[2].editor,
         {"EditMagazie", "EditTipDocFel", "EditMoneda", "EditCurs", "EditComisionar", "EditObs", "dateText"}},
    };
    for (const Case &c : cases) {
        DocHeaderEditor *ed = c.editor();
        SCOPED_TRACE(ed->objectName().toStdString());
        ed->show();
        // The walk starts from the warehouse box, and each Tab goes to whatever widget holds focus
        // at that moment.
        ed->EditMagazie->setFocus();
        QStringList reached{ed->focusWidget()->objectName()};
        // Presses stop once as many names as expected are collected, so a Tab that goes nowhere
        // shows up as a repeated name in the comparison.
        while (reached.size() < c.fromMagazie.size()) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(ed->focusWidget(), &tab);
            reached << ed->focusWidget()->objectName();
        }
        EXPECT_EQ(reached, c.fromMagazie);
        if (ed == wDocFactCI) { // the date box that follows is the reference document's
            EXPECT_TRUE(wDocFactCI->DateEditDataDocBaza->isAncestorOf(ed->focusWidget()));
        }
        ed->hide();
    }
}

// Whatever the locale, the browser's list and the editor's boxes write dates day first.
TEST_F(HeaderEditors, DatesShowDayMonthYearWhateverTheLocale)
{
    // data_emitere is a day after data_doc, so the two boxes are expected to show different days.
    sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda,"
                       " data_emitere) values (current_date - 2, 'AVZ_C', 'E-A1', 'e-user', 'e-user', 'E-Client', 'EM1',"
                       " 'Lei', current_date - 1)"));
    // Expected texts are built with an explicit day-first format, so they do not depend on the
    // locale under test.
    const QString docDay = QDate::currentDate().addDays(-2).toString(QStringLiteral("dd.MM.yyyy"));
    const QString issued = QDate::currentDate().addDays(-1).toString(QStringLiteral("dd.MM.yyyy"));
    // The C, US English and Romanian locales. The default locale is restored to C at the end so
    // later tests do not inherit one.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Romanian, QLocale::Romania)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        search(QStringLiteral("AVZ_C"));
        ASSERT_TRUE(locateDoc(QStringLiteral("AVZ_C"), QStringLiteral("E-A1")));
        data::DatasetModel *grid = wDocsClienti->LinkGridToDataSourcebsDocClientiAvzC;
        // Finds the column headed "dataDoc". If there is none, the index is past the last column,
        // its data is empty, and the check fails.
        int dateColumn = 0;
        while (dateColumn < grid->columnCount()
               && grid->headerData(dateColumn, Qt::Horizontal).toString() != QLatin1String("dataDoc"))
            ++dateColumn;
        EXPECT_EQ(grid->index(grid->currentRow(), dateColumn).data().toString(), docDay);
        wDocsClienti->ButtonAvzEditClick();
        EXPECT_EQ(wDocAvzC->EditDataDoc->text(), docDay);
        EXPECT_EQ(wDocAvzC->DateEditAvzDataEmitere->lineEdit()->text(), issued);
        wDocAvzC->hide();
        // Closing the list makes the next locale's search open it again and format its rows anew.
        master(QStringLiteral("AVZ_C"))->close();
    }
    QLocale::setDefault(QLocale::c());
}

// Enter in the browser's date box searches from the day typed there, as "Cauta" does.
TEST_F(HeaderEditors, EnterInTheBrowsersDateBoxSearchesFromTheDayTyped)
{
    // E-C1 is 2 days back and E-C2 is 45, so a from-date 10 days back finds only E-C1, and one 50
    // days back finds both.
    doc(QStringLiteral("Cmd_C"), QStringLiteral("E-C1"), 2);
    doc(QStringLiteral("Cmd_C"), QStringLiteral("E-C2"), 45);
    QLineEdit *box = wDocsClienti->DateEditCautaDocs->lineEdit();
    const QStringList days{QDate::currentDate().addDays(-10).toString(QStringLiteral("dd.MM.yyyy")),
                           QDate::currentDate().addDays(-50).toString(QStringLiteral("dd.MM.yyyy"))};
    const QList<QStringList> found{{QStringLiteral("E-C1")}, {QStringLiteral("E-C1"), QStringLiteral("E-C2")}};
    ui::ScriptedDialogs seam;
    for (int i = 0; i < days.size(); ++i) {
        SCOPED_TRACE(days[i].toStdString());
        box->setFocus();
        box->setText(days[i]);
        // The typed text and the Return key go to the box itself, as a user's typing would, with
        // no Cauta button pressed.
        emit box->textEdited(box->text());
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        data::Query *list = master(QStringLiteral("Cmd_C"));
        ASSERT_TRUE(list->active());
        QStringList shown;
        // Only "E-" rows are collected, since other documents in the range may also be listed.
        for (list->first(); !list->eof(); list->next())
            if (field(list, "nr_doc").startsWith(QStringLiteral("E-")))
                shown << field(list, "nr_doc");
        shown.sort();
        EXPECT_EQ(shown, found[i]);
        // The search leaves the typed day in the box.
        EXPECT_EQ(box->text(), days[i]);
    }
    // No error was reported for either search.
    EXPECT_TRUE(seam.errors().isEmpty()) << seam.errors().join(u'\n').toStdString();
}
