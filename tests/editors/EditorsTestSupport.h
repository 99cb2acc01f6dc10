/*
 * Shared fixtures for the editor tests. `createReference` seeds the "E-" lookup rows,
 * `Environment` builds the forms once per process, and `EditorsTest` resets them around each test.
 * A test inserts rows with `doc` and `line`, runs a tab's search with `search`, and makes a
 * document current with `locateDoc`, after which the editor shows that row. Picker dialogs are
 * answered by registering handlers on a `ui::ScriptedDialogs` seam before the button that opens
 * them is clicked. Results are read back with `field`/`isNull` on the dataset, or with `value` on
 * the database once posted.
 */
#pragma once

// The document editors and the browser's lines panels on the test company database: one
// QApplication (offscreen), TdmCon, TdmQiv_cl, the pickers, the browser and the six editors per
// test process. Reference rows and documents are named "E-..." so they meet no other rows;
// documents are dated a few days back, inside the browser's default from-date.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "forms/u_mFilterDs.h"
#include "screens/app/u_mArticolCauta.h"
#include "screens/app/u_mMonedaCauta.h"
#include "screens/app/u_mParteneriCauta.h"
#include "screens/app/u_wComIntCauta.h"
#include "screens/app/u_wComisionarCauta.h"
#include "screens/app/u_wDocRefCauta.h"
#include "screens/app/u_wGrDocCauta.h"
#include "screens/app/u_wLocalitateJudetTara.h"
#include "screens/app/u_wMagazieCauta.h"
#include "screens/app/u_wModLivrareMarfaCauta.h"
#include "screens/app/u_wTipDocFel.h"
#include "screens/app/u_wTransportatorCauta.h"
#include "screens/documents/u_wDocAvzC.h"
#include "screens/documents/u_wDocCmdC.h"
#include "screens/documents/u_wDocFactCI.h"
#include "screens/documents/u_wDocPozAvz.h"
#include "screens/documents/u_wDocPozCmd.h"
#include "screens/documents/u_wDocPozFact.h"
#include "screens/documents/u_wDocsClienti.h"

#include "platform/data/FieldLink.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace edtest {

// Short wrappers so tests can write `sql(...)` and `value(...)`; `value` hands back a QString, so
// even counts are compared as text such as "1".
inline void sql(const QString &text) { wqivtest::companySql(text); }
inline QString value(const QString &text) { return wqivtest::companyValue(text); }

// 'E-Fara Moneda' has neither a default currency nor a work point, and 'E-Cu Euro' defaults to EUR
// and has two work points, so the partner tests can tell an overwritten currency from a chosen
// one. 'e-user' is the emitent the environment logs in with, and 'E-Agent' is the one marked
// este_comisionar. The locality row spells its county 'e-judet' while the county row says
// 'E-Judet'; the address tests expect the locality's spelling back with code 'EJ'.
inline void createReference()
{
    sql(R"sql(
        insert into emitent (emitent, operator_parola, eu_punct_lucru, este_comisionar) values
            ('e-user', 'x', 'E-PL', false), ('E-Agent', 'x', 'E-PL', true);
        insert into partener (partener, moneda_default) values
            ('E-Fara Moneda', null), ('E-Cu Euro', 'EUR'), ('E-Client', 'Lei');
        insert into partener_punct_lucru (partener, partener_punct_lucru, adr_pl_localitate) values
            ('E-Cu Euro', 'E-PL Depozit', 'Otopeni'), ('E-Cu Euro', 'E-PL Magazin', 'Bucuresti');
        insert into magazie (magazie, den_magazie) values ('EM1', 'E depozit'), ('EM2', 'E magazin');
        insert into articol (articol, da_nu_stocabil, cod_art, um, proc_tva) values
            ('E-Art 1', true, 'EA1', 'buc', 19), ('E-Art 2', true, 'EA2', 'kg', 19), ('E-Art 3', false, 'EA3', 'ora', 19);
        insert into com_int (com_int, den_comanda) values ('E-CI', 'Proiect E');
        insert into discount_alte_transport (transport) values ('E-Curier');
        insert into mod_livrare_marfa (mod_livrare_marfa) values ('E-Ridicare');
        insert into tip_doc_fel (tip_doc, tip_doc_fel) values ('AVZ_C', 'E-Mostre'), ('FactCI', 'E-Avans');
        insert into gr_doc (gr_doc) values ('E-Retail'), ('E-Online');
        insert into judet (cod_judet, judet) values ('EJ', 'E-Judet');
        insert into localitate_judet_tara (localitate, judet, cod_postal_localitate) values ('E-Oras', 'e-judet', '999999');
    )sql");
}

// Gives the base environment the database name and the login user 'e-user', the same value used as
// emitent and operator by `doc`.
class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment("test_editors", QStringLiteral("e-user")) {}

protected:
    // Forwards to the free function, so the reference rows are defined in one place.
    void createReference() override { edtest::createReference(); }
    // the start-up order of these classes
    void createInstances() override
    {
        instances.make(dmQiv_cl);
        instances.make(wDocsClienti);
        instances.make(wDocAvzC);
        instances.make(wDocFactCI);
        instances.make(mParteneriCauta);
        instances.make(wMagazieCauta);
        instances.make(mArticolCauta);
        instances.make(wComIntCauta);
        instances.make(wLocalitateJudetTara);
        instances.make(wDocPozCmd);
        instances.make(wDocPozAvz);
        instances.make(wDocPozFact);
        instances.make(wTipDocFel);
        instances.make(wGrDocCauta);
        instances.make(wDocCmdC);
        instances.make(wComisionarCauta);
        instances.make(wDocRefCauta);
        instances.make(wTransportatorCauta);
        instances.make(wModLivrareMarfaCauta);
        instances.make(mFilterDs);
        instances.make(mMonedaCauta);
    }
};

// Every test starts with closed lists, no pending edits, the editors hidden and no "E-" documents.
class EditorsTest : public ::testing::Test
{
protected:
    // Hiding every editor makes the visibility checks start from false. Closing the data module's
    // queries means each `search` reopens its list and sees the rows this test inserts. The
    // selected-articles set is emptied only when it is active. "E-" documents are deleted by
    // number, then FormCreate runs the browser's creation step again on the now clean data.
    void SetUp() override
    {
        for (DocEditorForm *e : editors())
            e->hide();
        wqivtest::closeQueries(dmQiv_cl);
        if (mArticolCauta->dsSelected->active())
            mArticolCauta->dsSelected->emptyDataset();
        sql(QStringLiteral("delete from doc where nr_doc like 'E-%'"));
        wDocsClienti->FormCreate();
    }
    // A dataset left in Edit or Insert is cancelled before hiding, so the next test starts in
    // Browse. It uses hide rather than close because close is refused while editing (see
    // CloseIsRefusedWhileEditingAndAllowedAfterPostOrCancel).
    void TearDown() override
    {
        for (DocEditorForm *e : editors()) {
            if (e->dataset()->isEditing())
                e->dataset()->cancel();
            e->hide();
        }
    }

    // The six editors that SetUp and TearDown reset, in one list so neither method can miss one.
    static QList<DocEditorForm *> editors()
    {
        return {wDocCmdC, wDocAvzC, wDocFactCI, wDocPozCmd, wDocPozAvz, wDocPozFact};
    }

    // A document dated daysAgo days back; extra: ", col = value" pairs as SQL after the defaults.
    static void doc(const QString &kind, const QString &nr, int daysAgo = 2, const QString &extraCols = {},
                    const QString &extraVals = {})
    {
        // QString::arg with several arguments fills %1..%5 in a single pass, so a '%' inside a
        // value is not substituted again. Example: doc("AVZ_C", "E-A1", 2, "gr_doc", "'E-Retail'")
        // gives "... moneda, gr_doc) values (current_date - 2, 'AVZ_C', 'E-A1', 'e-user',
        // 'e-user', 'E-Client', 'EM1', 'Lei', 'E-Retail')". extraVals must be quoted SQL literals
        // and match extraCols one for one. Empty extras add no comma.
        sql(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa,"
                           " moneda%1) values (current_date - %2, '%3', '%4', 'e-user', 'e-user', 'E-Client', 'EM1',"
                           " 'Lei'%5)")
                .arg(extraCols.isEmpty() ? QString() : u',' + extraCols, QString::number(daysAgo), kind, nr,
                     extraVals.isEmpty() ? QString() : u',' + extraVals));
    }
    // Give the same daysAgo as the document, so data_doc, tip_doc and nr_doc name that document.
    // Numbers go through QString::number, so 2.5 is written as 2.5 and 3.0 as 3.
    static void line(const QString &kind, const QString &nr, const QString &articol, double cant, double pret,
                     int daysAgo = 2)
    {
        sql(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret)"
                           " values (current_date - %1, '%2', '%3', '%4', %5, %6)")
                .arg(QString::number(daysAgo), kind, nr, articol, QString::number(cant), QString::number(pret)));
    }
    // "Cauta" on the tab of kind, as the user starts.
    static void search(const QString &kind)
    {
        // Any kind other than "Cmd_C" and "AVZ_C" goes to the third tab, so "FactCI" and a
        // misspelled kind both land there.
        if (kind == QLatin1String("Cmd_C"))
            wDocsClienti->Button1CautaClick();
        else if (kind == QLatin1String("AVZ_C"))
            wDocsClienti->Button2CautaClick();
        else
            wDocsClienti->Button3CautaClick();
    }
    // The browser's dataset behind the tab for kind, with the same fall-through to the invoice
    // list as `search`.
    static data::Query *master(const QString &kind)
    {
        if (kind == QLatin1String("Cmd_C"))
            return dmQiv_cl->dsDocClientiCmdC;
        if (kind == QLatin1String("AVZ_C"))
            return dmQiv_cl->dsDocClientiAvzC;
        return dmQiv_cl->dsDocClientiFactCI;
    }
    // Makes the matching row current and reports whether it was found. Tests ASSERT on the result
    // because the editors show the browser's current row.
    static bool locateDoc(const QString &kind, const QString &nr)
    {
        return master(kind)->locate(QStringLiteral("nr_doc"), nr);
    }
    // The field's text form. A curs stored as 4.9750 reads back as "4.975".
    static QString field(data::Dataset *ds, const char *name)
    {
        return ds->fieldByName(QString::fromLatin1(name)).asString();
    }
    static bool isNull(data::Dataset *ds, const char *name)
    {
        return ds->fieldByName(QString::fromLatin1(name)).isNull();
    }

    // ---- the pickers, answered as the user would
    static void answerPartner(ui::ScriptedDialogs &seam, const QString &partner, const QString &workPoint = {})
    {
        seam.onModal(QStringLiteral("mParteneriCauta"), [partner, workPoint](QDialog *) {
            mParteneriCauta->Button1->click();
            EXPECT_TRUE(mParteneriCauta->dsParteneri->locate(QStringLiteral("partener"), partner)) << partner.toStdString();
            if (!workPoint.isEmpty()) {
                EXPECT_TRUE(mParteneriCauta->dsPartenerPL->locate(QStringLiteral("partener_punct_lucru"), workPoint));
            }
            mParteneriCauta->Button2->click();
            return ui::ScriptedDialogs::UseDialogResult;
        });
    }
    static void answerMagazie(ui::ScriptedDialogs &seam, const QString &magazie)
    {
        // The warehouse row is located in the data module's dsMagazie, not in a dataset of the
        // picker, before Button1 closes the dialog.
        seam.onModal(QStringLiteral("wMagazieCauta"), [magazie](QDialog *) {
            EXPECT_TRUE(dmQiv_cl->dsMagazie->locate(QStringLiteral("magazie"), magazie));
            wMagazieCauta->Button1->click();
            return ui::ScriptedDialogs::UseDialogResult;
        });
    }
    static void answerMoneda(ui::ScriptedDialogs &seam, const QString &moneda)
    {
        seam.onModal(QStringLiteral("mMonedaCauta"), [moneda](QDialog *) {
            // Exactly one list item must match. If none does, no item is made current and OK is
            // still clicked, leaving the outcome to the picker.
            const auto items = mMonedaCauta->ListBoxMoneda->findItems(moneda, Qt::MatchExactly);
            EXPECT_EQ(items.size(), 1);
            if (!items.isEmpty())
                mMonedaCauta->ListBoxMoneda->setCurrentItem(items.first());
            mMonedaCauta->ButtonOK->click();
            return ui::ScriptedDialogs::UseDialogResult;
        });
    }
    // The first row of a picker's own list (ButtonOK closes it with OK).
    template<typename Picker>
    static void answerRow(ui::ScriptedDialogs &seam, Picker *picker, data::Dataset *list, const QString &field,
                          const QString &wanted)
    {
        // Fits any picker with a ButtonOK. The handler is keyed by the picker's objectName, and
        // list must be the dataset its grid shows, because the row located there is the one taken
        // on OK.
        seam.onModal(picker->objectName(), [picker, list, field, wanted](QDialog *) {
            EXPECT_TRUE(list->locate(field, wanted)) << wanted.toStdString();
            picker->ButtonOK->click();
            return ui::ScriptedDialogs::UseDialogResult;
        });
    }
    static void cancelPicker(ui::ScriptedDialogs &seam, const QString &objectName)
    {
        // Returns mrCancel as the modal's result without touching the dialog, as if the user
        // closed it.
        seam.onModal(objectName, [](QDialog *) { return int(ui::mrCancel); });
    }

    // The user types into a bound edit and leaves it.
    static void type(QLineEdit *edit, const QString &text)
    {
        // setText alone emits neither signal. Tests show the bound field is written on
        // editingFinished and not on textEdited, so both are emitted in the order a user's typing
        // and leaving would produce.
        edit->setText(text);
        emit edit->textEdited(text);
        emit edit->editingFinished();
    }
};

} // namespace edtest
