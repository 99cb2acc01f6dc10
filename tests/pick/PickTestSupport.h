/*
 * Gives the picker tests their shared setup and helpers. Environment supplies the reference rows
 * and makes dmQiv_cl plus twelve picker instances, which every test then reaches as process-wide
 * globals. own and sorted trim and order what a list shows, so that rows other tests add, and the
 * server's collation, leave an expectation unchanged. pick runs one modal showing with a script in
 * place of the user and hands back the completion result. The instances outlive each test, so any
 * filter, selection or parameter a test leaves on a picker carries into the next test unless that
 * test resets it.
 */
#pragma once

// The pickers on the test company database: one TdmCon, TdmQiv_cl and one instance of each
// picker per test process, conQiv pointed at the fixture's company database with SSL, and
// reference rows whose names start with "P-" (or "p-") so they are the pickers' own.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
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

#include "platform/ui/Modal.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QPushButton>

namespace picktest {

// createReference hands this one text holding several statements; the tests use it for single
// inserts.
inline void sql(const QString &text) { wqivtest::companySql(text); }

// The rows are chosen to reach edge cases. Mixed case ("p-alfa market", "P-ALFONS", "p-cafea
// macinata", "caf2") tests case-insensitive search, and "P-O''Neill" puts an apostrophe in a name.
// Rows with discontinued true are the retired ones. The warehouses PM1 and PMR sit at PL-USER, PMX
// and PMA at another point with only PMX served by wms_serviciu, PMR is a reservation warehouse
// and PM9 is closed. P-Cana's stock at PM1 is 0.
inline void createReference()
{
    // The two inserts with on conflict do nothing add rows that may already exist there
    // (wms_serviciu 'Crosspoint', currencies P01/P02) without failing the whole text.
    sql(R"sql(
        insert into partener (partener, moneda_default, discontinued) values
            ('P-Alfa SRL', 'EUR', false),
            ('p-alfa market', null, false),
            ('P-ALFONS', 'Lei', false),
            ('P-O''Neill', null, false),
            ('P-Beta', 'Lei', false),
            ('P-Retras', 'Lei', true);
        insert into partener_punct_lucru (partener, partener_punct_lucru, adr_pl_cod_iso_judet, adr_pl_localitate) values
            ('P-Alfa SRL', 'PL-Depozit', 'IF', 'Otopeni'),
            ('P-Alfa SRL', 'PL-Magazin', 'B', 'Bucuresti'),
            ('P-ALFONS', 'PL-Sediu', 'CJ', 'Cluj-Napoca');

        insert into emitent (emitent, eu_punct_lucru, este_comisionar, discontinued) values
            ('P-user', 'PL-USER', false, false),
            ('P-Agent A', 'X', true, false),
            ('P-Agent B', 'Y', true, false),
            ('P-Agent retras', 'X', true, true);

        insert into wms_serviciu (wms_serviciu) values ('Crosspoint') on conflict do nothing;
        insert into magazie (magazie, den_magazie, eu_punct_lucru, wms_serviciu, da_nu_magazie_rezervare, discontinued) values
            ('PM1', 'Depozit user', 'PL-USER', null, false, false),
            ('PMX', 'Extern', 'ALT', 'Crosspoint', false, false),
            ('PMA', 'Alt punct', 'ALT', null, false, false),
            ('PMR', 'Rezervare', 'PL-USER', null, true, false),
            ('PM9', 'Inchis', 'PL-USER', null, false, true);

        insert into articol (articol, da_nu_stocabil, cod_art, cod_bare, cod_ean, um, proc_tva) values
            ('P-Cafea boabe', true, 'CAF1', '5941', 'EAN-1', 'buc', 9),
            ('p-cafea macinata', true, 'caf2', '5942', 'EAN-2', 'buc', 9),
            ('P-Cana', true, 'CAN1', '5943', null, 'buc', 19),
            ('P-Transport', false, 'SRV1', null, null, 'buc', 19),
            ('P-Montaj', false, 'SRV2', null, null, 'ora', 19);
        insert into stoc_curent_ma (magazie_sursa, articol, cant) values
            ('PM1', 'P-Cafea boabe', 10), ('PMX', 'P-Cafea boabe', 600), ('PMA', 'P-Cafea boabe', 7),
            ('PMR', 'P-Cana', 3), ('PM1', 'P-Cana', 0), ('PM1', 'p-cafea macinata', 4);

        insert into com_int (com_int, com_int_sup, den_comanda, partener, discontinued) values
            ('P-CI-1', null, 'Proiect unu', 'P-Alfa SRL', false),
            ('P-CI-2', 'P-CI-1', 'Proiect vechi', null, true);

        insert into discount_alte_transport (transport, discontinued) values ('P-Curier', false), ('P-Vechi', true);
        insert into mod_livrare_marfa (mod_livrare_marfa, discontinued) values ('P-Standard', false), ('P-Posta', true);
        insert into tip_doc_fel (tip_doc, tip_doc_fel, discontinued) values
            ('AVZ_C', 'Urmeaza factura', false), ('AVZ_C', 'Mostre', false), ('AVZ_C', 'Consignatie', true),
            ('FactCI', 'Normala', false);
        insert into gr_doc (gr_doc, discontinued) values ('P-Retail', false), ('P-Online', false), ('P-Vechi', true);

        insert into judet (cod_judet, judet, discontinued) values ('B', 'Bucuresti', false), ('BU', 'Bucuresti', true),
            ('CJ', 'Cluj', false);
        insert into localitate_judet_tara (localitate, judet, cod_postal_localitate, cod_iso_tara) values
            ('Bucuresti Sector 3', 'BUCURESTI', '031000', 'RO'), ('Floresti', 'cluj', '407280', 'RO'),
            ('Budapesta', 'Pest', '1011', 'HU');

        insert into moneda (moneda, discontinued) values ('P01', false), ('P02', true) on conflict do nothing;
    )sql");
}

// Passes "P-user", the emitent inserted with work point PL-USER, whose warehouses the stock list
// counts as the user's own.
class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment("test_pick", QStringLiteral("P-user")) {}

protected:
    void createReference() override { picktest::createReference(); }
    // dmQiv_cl comes first, ahead of the pickers whose lists the tests read from it (dsMagazie,
    // dsComInt).
    void createInstances() override
    {
        instances.make(dmQiv_cl);
        instances.make(mParteneriCauta);
        instances.make(wMagazieCauta);
        instances.make(mArticolCauta);
        instances.make(wComIntCauta);
        instances.make(wLocalitateJudetTara);
        instances.make(wTipDocFel);
        instances.make(wGrDocCauta);
        instances.make(wComisionarCauta);
        instances.make(wDocRefCauta);
        instances.make(wTransportatorCauta);
        instances.make(wModLivrareMarfaCauta);
        instances.make(mMonedaCauta);
    }
};

using wqivtest::shown;

// Only the rows of the fixture ("P-"/"p-"), so rows another test added do not matter.
inline QStringList own(const QStringList &values)
{
    // The prefix test ignores case, so "p-alfa market" is kept with "P-Alfa SRL". An empty input
    // gives an empty result.
    QStringList out;
    for (const QString &v : values)
        if (v.startsWith(QLatin1String("P-"), Qt::CaseInsensitive))
            out << v;
    return out;
}

// The same, in a fixed order (the server's collation decides the order of mixed case).
inline QStringList sorted(QStringList values)
{
    // QStringList::sort is case-sensitive by default, so "P-Cafea boabe" ('P') comes before
    // "p-cafea macinata" ('p') on both sides of a comparison, whatever the server returned.
    values.sort();
    return values;
}

// Runs the caller protocol: shows dlg modally through the seam, the script acting as the user;
// returns the result the completion callback received (-1 when it never ran).
inline int pick(ui::ScriptedDialogs &seam, QDialog *dlg, std::function<void(QDialog *)> user)
{
    // UseDialogResult makes the seam report the result the dialog's own buttons set. A script may
    // instead return a fixed result, as lists_test does with ui::mrCancel.
    seam.onModal(dlg->objectName(), [user](QDialog *d) {
        user(d);
        return ui::ScriptedDialogs::UseDialogResult;
    });
    // got stays -1 when the callback has not run by the time showModal returns. The tests compare
    // the value right after, so under the seam the callback runs inside showModal.
    int got = -1;
    ui::showModal(dlg, [&got](int r) { got = r; });
    return got;
}

} // namespace picktest
