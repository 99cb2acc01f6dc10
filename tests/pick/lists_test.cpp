/*
 * Checks the smaller pickers through the seam against the fixture's rows: the currency list and
 * its preselection, the pickers whose caller reads their list's current row, and the locality,
 * DocRef, warehouse and internal-order pickers. It also covers the filter buttons that open the
 * shared mFilterDs dialog and Enter taken as a choice. After each scripted showing, a test reads
 * what a caller would: the completion result, the current row of the picker's list, or dmCon's
 * SelMagazie and SelComInt. Parameters set here (pMoneda, paramTipDoc, pPartener) stay on the
 * process-wide pickers, so each test sets its own before showing.
 */
#include "forms/u_mFilterDs.h"

#include "platform/ui/Grid.h"

#include "PickTestSupport.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

using namespace picktest;

namespace {

// --- currency

TEST(CurrencyPicker, PreselectsOnlyACurrencyOfTheList)
{
    struct Case
    {
        const char *pMoneda;
        const char *selected; // "" = nothing selected
    };
    // pMoneda must match a listed currency exactly. "eur" differs in case from EUR, P02 is retired
    // and unlisted, and XYZ does not exist, so each of these, like the empty value, selects
    // nothing.
    const Case cases[] = {{"EUR", "EUR"}, {"", ""}, {"XYZ", ""}, {"eur", ""}, {"P02", ""}, {"Lei", "Lei"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pMoneda);
        ui::ScriptedDialogs seam;
        mMonedaCauta->pMoneda = QString::fromUtf8(c.pMoneda);
        // Stays "untouched" unless the completion gets mrOk, which OK does not report when nothing
        // is selected.
        QString callerRead = QStringLiteral("untouched");
        seam.onModal(mMonedaCauta->objectName(), [](QDialog *) {
            mMonedaCauta->ButtonOK->click();
            return ui::ScriptedDialogs::UseDialogResult;
        });
        ui::showModal(mMonedaCauta, [&callerRead](int r) {
            if (r == ui::mrOk)
                callerRead = mMonedaCauta->selectedMoneda();
        });
        EXPECT_EQ(mMonedaCauta->selectedMoneda(), QString::fromUtf8(c.selected));
        // OK with nothing selected hands back no choice
        EXPECT_EQ(callerRead, *c.selected ? QString::fromUtf8(c.selected) : QStringLiteral("untouched"));
    }
}

// The list is filled on the first showing and not read again. P03, inserted afterwards, stays
// unlisted, so asking to preselect it selects nothing and the count is unchanged.
TEST(CurrencyPicker, ListIsReadOncePerProcess)
{
    ui::ScriptedDialogs seam;
    mMonedaCauta->pMoneda.clear();
    pick(seam, mMonedaCauta, [](QDialog *d) { d->close(); });
    QStringList first;
    for (int i = 0; i < mMonedaCauta->ListBoxMoneda->count(); ++i)
        first << mMonedaCauta->ListBoxMoneda->item(i)->text();
    EXPECT_TRUE(first.contains(QStringLiteral("P01")));
    EXPECT_TRUE(first.contains(QStringLiteral("EUR")));
    EXPECT_FALSE(first.contains(QStringLiteral("P02"))) << "retired currency listed";

    // added later: shown only after a restart
    sql(QStringLiteral("insert into moneda (moneda) values ('P03')"));
    mMonedaCauta->pMoneda = QStringLiteral("P03");
    pick(seam, mMonedaCauta, [](QDialog *d) { d->close(); });
    EXPECT_EQ(seam.modals().size(), 2);
    EXPECT_EQ(mMonedaCauta->ListBoxMoneda->count(), first.size());
    EXPECT_EQ(mMonedaCauta->selectedMoneda(), QString());
}

// --- pickers whose caller reads the current row

struct RowPicker
{
    const char *name;
    QDialog *(*dialog)();
    data::Dataset *(*list)();
    const char *column;
    QStringList expected; // the fixture's rows, in order ("P-" rows only where other rows exist)
    // True where other tests add rows to the same table, so own() filters first. The AVZ_C
    // subtypes lack the "P-" prefix and are compared whole.
    bool onlyOwn;
};

QDialog *dlgTransport() { return wTransportatorCauta; }
QDialog *dlgModLivrare() { return wModLivrareMarfaCauta; }
QDialog *dlgGrDoc() { return wGrDocCauta; }
QDialog *dlgComisionar() { return wComisionarCauta; }
QDialog *dlgTipDocFel() { return wTipDocFel; }
data::Dataset *dsTransport() { return wTransportatorCauta->dsDiscountAlteTransp; }
data::Dataset *dsModLivrare() { return wModLivrareMarfaCauta->dsModLivrMarfa; }
data::Dataset *dsGrDoc() { return wGrDocCauta->dsGrDoc; }
data::Dataset *dsComisionar() { return wComisionarCauta->dsComisionar; }
data::Dataset *dsTipDocFel() { return wTipDocFel->dsTipDocFel; }

// Found by object name, so one helper serves every picker; findChild gives null when a dialog has
// no such button.
QPushButton *okButton(QDialog *d) { return d->findChild<QPushButton *>(QStringLiteral("ButtonOK")); }

// Each script compares the listed column with the expected rows, moves to the last expected row
// and clicks OK. The completion then reads that column from the list's current row, as a caller
// would, so chosen equals the last row only if OK leaves the cursor where the script put it.
TEST(RowPickers, ListChoiceAndRefreshAtEveryShowing)
{
    // AVZ_C has three subtypes; Consignatie is retired, leaving Mostre and Urmeaza factura.
    wTipDocFel->paramTipDoc = QStringLiteral("AVZ_C");
    const RowPicker pickers[] = {
        // retired transports and delivery modes are listed (with their flag)
        {"transport", dlgTransport, dsTransport, "transport", {"P-Curier", "P-Vechi"}, true},
        {"mod_livrare_marfa", dlgModLivrare, dsModLivrare, "mod_livrare_marfa", {"P-Posta", "P-Standard"}, true},
        {"gr_doc", dlgGrDoc, dsGrDoc, "gr_doc", {"P-Online", "P-Retail"}, true},
        // active agents only
        {"comisionar", dlgComisionar, dsComisionar, "emitent", {"P-Agent A", "P-Agent B"}, true},
        // the subtypes of the edited document's type, active only
        {"tip_doc_fel", dlgTipDocFel, dsTipDocFel, "tip_doc_fel", {"Mostre", "Urmeaza factura"}, false},
    };
    for (const RowPicker &p : pickers) {
        SCOPED_TRACE(p.name);
        ui::ScriptedDialogs seam;
        QString chosen;
        const QString last = p.expected.last();
        seam.onModal(p.dialog()->objectName(), [&](QDialog *d) {
            QStringList rows = shown(p.list(), QString::fromUtf8(p.column));
            if (p.onlyOwn)
                rows = own(rows);
            EXPECT_EQ(sorted(rows), sorted(p.expected));
            EXPECT_TRUE(p.list()->locate(QString::fromUtf8(p.column), last));
            okButton(d)->click();
            return ui::ScriptedDialogs::UseDialogResult;
        });
        ui::showModal(p.dialog(), [&](int r) {
            if (r == ui::mrOk)
                chosen = p.list()->fieldByName(QString::fromUtf8(p.column)).asString();
        });
        EXPECT_EQ(chosen, last);
    }

    // each showing re-reads its list
    sql(QStringLiteral("insert into gr_doc (gr_doc) values ('P-Nou')"));
    // P-Nou, inserted after the first showing, is listed at the next one, unlike the currency
    // list. This script returns ui::mrCancel itself without clicking.
    ui::ScriptedDialogs seam;
    seam.onModal(wGrDocCauta->objectName(), [](QDialog *) {
        EXPECT_TRUE(shown(wGrDocCauta->dsGrDoc, QStringLiteral("gr_doc")).contains(QStringLiteral("P-Nou")));
        return ui::mrCancel;
    });
    ui::showModal(wGrDocCauta);
    EXPECT_EQ(seam.modals(), QStringList{QStringLiteral("wGrDocCauta")});
}

// No subtype belongs to NIMIC. OK on the empty list ends with mrCancel and shows no message.
TEST(RowPickers, OkOnAnEmptyListGivesNoChoice)
{
    wTipDocFel->paramTipDoc = QStringLiteral("NIMIC");
    ui::ScriptedDialogs seam;
    const int result = pick(seam, wTipDocFel, [](QDialog *d) { okButton(d)->click(); });
    EXPECT_EQ(wTipDocFel->dsTipDocFel->recordCount(), 0);
    EXPECT_EQ(result, ui::mrCancel);
    EXPECT_TRUE(seam.messages().isEmpty());
}

// Budapesta's county Pest matches no county row, so its code is null. "cluj" finds CJ despite the
// case. "BUCURESTI" matches the names of both B and BU, and only B, the active one, is taken.
TEST(LocalityPicker, CountyCodeFromTheActiveCountyOfTheSameNameInAnyCase)
{
    ui::ScriptedDialogs seam;
    QString localitate, judet, codJudet;
    const int result = pick(seam, wLocalitateJudetTara, [](QDialog *d) {
        data::Dataset *ds = wLocalitateJudetTara->dsLocalitateJudetTara;
        ASSERT_TRUE(ds->locate(QStringLiteral("localitate"), QStringLiteral("Budapesta")));
        EXPECT_TRUE(ds->fieldByName(QStringLiteral("cod_judet")).isNull());
        ASSERT_TRUE(ds->locate(QStringLiteral("localitate"), QStringLiteral("Floresti")));
        EXPECT_EQ(ds->fieldByName(QStringLiteral("cod_judet")).asString(), QStringLiteral("CJ"));
        ASSERT_TRUE(ds->locate(QStringLiteral("localitate"), QStringLiteral("Bucuresti Sector 3")));
        okButton(d)->click();
    });
    ASSERT_EQ(result, ui::mrOk);
    data::Dataset *ds = wLocalitateJudetTara->dsLocalitateJudetTara;
    EXPECT_EQ(ds->fieldByName(QStringLiteral("localitate")).asString(), QStringLiteral("Bucuresti Sector 3"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("judet")).asString(), QStringLiteral("BUCURESTI"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("cod_judet")).asString(), QStringLiteral("B")) << "retired code chosen";
    EXPECT_EQ(wLocalitateJudetTara->LinkGridToDataSourceBindSourceDB1->headerData(4, Qt::Horizontal).toString(),
              QStringLiteral("CodTara"));
}

// Only PR-1 and PR-2 are open Cmd_C orders of P-Beta. PR-3 has data_anulare, PR-4 has
// data_inchidere, PR-5 is FactCI and PR-6 belongs to P-ALFONS. PR-2, one day old, lists before
// PR-1, five days old.
TEST(DocRefPicker, OpenOrdersOfThePartnerNewestFirst)
{
    sql(R"sql(
        insert into doc (data_doc, tip_doc, nr_doc, partener, data_anulare, data_inchidere) values
            (current_date - 5, 'Cmd_C', 'PR-1', 'P-Beta', null, null),
            (current_date - 1, 'Cmd_C', 'PR-2', 'P-Beta', null, null),
            (current_date - 2, 'Cmd_C', 'PR-3', 'P-Beta', now(), null),
            (current_date - 2, 'Cmd_C', 'PR-4', 'P-Beta', null, now()),
            (current_date - 2, 'FactCI', 'PR-5', 'P-Beta', null, null),
            (current_date - 2, 'Cmd_C', 'PR-6', 'P-ALFONS', null, null);
    )sql");
    wDocRefCauta->pPartener = QStringLiteral("P-Beta");
    ui::ScriptedDialogs seam;
    const int result = pick(seam, wDocRefCauta, [](QDialog *d) {
        EXPECT_EQ(shown(wDocRefCauta->dsComenzi, QStringLiteral("nr_doc")),
                  (QStringList{QStringLiteral("PR-2"), QStringLiteral("PR-1")}));
        // last() moves the cursor to PR-1, so OK leaves that row, dated five days back, for the
        // caller.
        wDocRefCauta->dsComenzi->last();
        okButton(d)->click();
    });
    ASSERT_EQ(result, ui::mrOk);
    EXPECT_EQ(wDocRefCauta->dsComenzi->fieldByName(QStringLiteral("nr_doc")).asString(), QStringLiteral("PR-1"));
    EXPECT_EQ(wDocRefCauta->dsComenzi->fieldByName(QStringLiteral("data_doc")).asDate(), QDate::currentDate().addDays(-5));

    // another partner at the next showing: its own orders only
    wDocRefCauta->pPartener = QStringLiteral("P-ALFONS");
    pick(seam, wDocRefCauta, [](QDialog *) {
        EXPECT_EQ(shown(wDocRefCauta->dsComenzi, QStringLiteral("nr_doc")), QStringList{QStringLiteral("PR-6")});
    });
}

// --- warehouse and internal orders: the choice goes to dmCon

TEST(WarehousePicker, SelectLeavesActiveWarehouse)
{
    // Starts from a sentinel so the check proves the picker wrote the choice.
    dmCon->SelMagazie = QStringLiteral("before");
    ui::ScriptedDialogs seam;
    const int result = pick(seam, wMagazieCauta, [](QDialog *) {
        const QStringList codes = shown(dmQiv_cl->dsMagazie, QStringLiteral("magazie"));
        // Unlike the in-stock article list, this list keeps the reservation warehouse PMR.
        EXPECT_TRUE(codes.contains(QStringLiteral("PMR")));
        EXPECT_FALSE(codes.contains(QStringLiteral("PM9"))) << "retired warehouse listed";
        ASSERT_TRUE(dmQiv_cl->dsMagazie->locate(QStringLiteral("magazie"), QStringLiteral("PMX")));
        wMagazieCauta->Button1->click();
    });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_EQ(dmCon->SelMagazie, QStringLiteral("PMX"));

    // Cancel keeps the last choice
    pick(seam, wMagazieCauta, [](QDialog *) {
        // The cursor moves before Cancel, so an unchanged SelMagazie shows that Cancel writes
        // nothing.
        dmQiv_cl->dsMagazie->first();
        wMagazieCauta->ButtonCancel->click();
    });
    EXPECT_EQ(dmCon->SelMagazie, QStringLiteral("PMX"));
}

// With dsComInt closed, both Select (Button2) and the filter button refuse with a message and the
// picker stays open. The two messages differ only by the final period, and SelComInt keeps its
// sentinel.
TEST(InternalOrderPicker, SearchThenSelectRetiredIncluded)
{
    dmQiv_cl->dsComInt->close();
    dmCon->SelComInt = QStringLiteral("before");
    ui::ScriptedDialogs seam;
    const int refused = pick(seam, wComIntCauta, [](QDialog *d) {
        wComIntCauta->Button2->click();
        EXPECT_TRUE(d->isVisible());
        // the filter dialog needs the list first
        wComIntCauta->ButtonFilter->click();
        d->close();
    });
    EXPECT_EQ(refused, ui::mrCancel);
    EXPECT_EQ(seam.messages(), (QStringList{QStringLiteral("Apasati butonul \"Cauta\"."),
                                            QStringLiteral("Apasati butonul \"Cauta\"")}));
    EXPECT_EQ(dmCon->SelComInt, QStringLiteral("before"));

    const int result = pick(seam, wComIntCauta, [](QDialog *) {
        // Button1 searches, and the retired P-CI-2 is listed and can be chosen with Button2.
        wComIntCauta->Button1->click();
        const auto cols = wComIntCauta->LinkGridToDataSourceBindSourceDB1->effectiveColumns();
        ASSERT_GE(cols.size(), 4);
        EXPECT_EQ(cols[2].field, QStringLiteral("den_comanda"));
        ASSERT_TRUE(dmQiv_cl->dsComInt->locate(QStringLiteral("com_int"), QStringLiteral("P-CI-2")));
        wComIntCauta->Button2->click();
    });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_EQ(dmCon->SelComInt, QStringLiteral("P-CI-2"));
}

// --- the four filter buttons open the shared filter dialog on their list

TEST(PickerFilters, FilterButtonsOpenTheFilterDialogOnTheirList)
{
    // Each case names a picker, the caption mFilterDs must show, and the list its lk must be bound
    // to.
    struct Case
    {
        QDialog *(*dialog)();
        const char *caption;
        data::Dataset *(*list)();
    };
    wDocRefCauta->pPartener = QStringLiteral("P-Beta");
    const Case cases[] = {
        {[]() -> QDialog * { return wComIntCauta; }, "Filtru - Comanda interna",
         []() -> data::Dataset * { return dmQiv_cl->dsComInt; }},
        {[]() -> QDialog * { return wLocalitateJudetTara; }, "Filtru - Localitate Judet Tara",
         []() -> data::Dataset * { return wLocalitateJudetTara->dsLocalitateJudetTara; }},
        {[]() -> QDialog * { return wComisionarCauta; }, "Filtru - Comisionari activi",
         []() -> data::Dataset * { return wComisionarCauta->dsComisionar; }},
        {[]() -> QDialog * { return wDocRefCauta; }, "Filtru - Comenzi DocRef",
         []() -> data::Dataset * { return wDocRefCauta->dsComenzi; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        ui::ScriptedDialogs seam;
        pick(seam, c.dialog(), [&c](QDialog *d) {
            // wComIntCauta's filter button refuses while its list is unread, as
            // InternalOrderPicker shows, so Button1 searches first.
            if (d == wComIntCauta)
                wComIntCauta->Button1->click();
            d->findChild<QPushButton *>(QStringLiteral("ButtonFilter"))->click();
            ASSERT_NE(mFilterDs, nullptr);
            EXPECT_EQ(mFilterDs->windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_TRUE(mFilterDs->isVisible());
            EXPECT_EQ(mFilterDs->LabelFilter, d->findChild<QLabel *>(QStringLiteral("LabelFilterF")));
            ASSERT_NE(mFilterDs->lk, nullptr);
            EXPECT_EQ(mFilterDs->lk->dataset(), c.list());
            // Hidden before the picker closes, so the next case's visibility check depends on its
            // own button.
            mFilterDs->hide();
            d->close();
        });
        EXPECT_TRUE(seam.messages().isEmpty()) << seam.messages().join(u'|').toStdString();
    }
}

} // namespace

// Return on the warehouse grid acts as Select. Enter on the subtype grid acts as OK with the
// cursor row. Return on the currency list acts as its OK. Each ends in mrOk.
TEST(PickerKeyboard, EnterOnARowChoosesItAsTheSelectButton)
{
    dmCon->SelMagazie = QStringLiteral("before");
    ui::ScriptedDialogs seam;
    const int result = pick(seam, wMagazieCauta, [](QDialog *) {
        ASSERT_TRUE(dmQiv_cl->dsMagazie->locate(QStringLiteral("magazie"), QStringLiteral("PMX")));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(wMagazieCauta->Grid1, &enter);
    });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_EQ(dmCon->SelMagazie, QStringLiteral("PMX"));

    // a list picker: the row under the cursor is the caller's choice
    wTipDocFel->paramTipDoc = QStringLiteral("AVZ_C");
    seam.onModal(wTipDocFel->objectName(), [](QDialog *) {
        EXPECT_TRUE(wTipDocFel->dsTipDocFel->locate(QStringLiteral("tip_doc_fel"), QStringLiteral("Mostre")));
        // Key_Enter, the keypad key, is tried here, while the other two cases send Key_Return.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
        QCoreApplication::sendEvent(wTipDocFel->Grid1, &enter);
        return ui::ScriptedDialogs::UseDialogResult;
    });
    QString chosen;
    ui::showModal(wTipDocFel, [&](int r) {
        if (r == ui::mrOk)
            chosen = wTipDocFel->dsTipDocFel->fieldByName(QStringLiteral("tip_doc_fel")).asString();
    });
    EXPECT_EQ(chosen, QStringLiteral("Mostre"));

    // the currency list: Enter on it is its OK
    mMonedaCauta->pMoneda = QStringLiteral("EUR");
    seam.onModal(mMonedaCauta->objectName(), [](QDialog *) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(mMonedaCauta->ListBoxMoneda, &enter);
        return ui::ScriptedDialogs::UseDialogResult;
    });
    // execModal returns the result directly rather than through a callback. EUR is preselected, so
    // OK has a choice and reports mrOk.
    EXPECT_EQ(ui::execModal(mMonedaCauta), ui::mrOk);
}
