/*
 * Shared fixture for the WMS tests. Each test gets a company data module, the form under test, and
 * a new FakeWms whose address and credentials are written into the configuration table, so the
 * form's requests reach the loopback server. Reference partners, a delivery point, warehouses,
 * articles and documents are inserted once per process. setConfig replaces the whole table, and
 * tests also use it to point the form at other servers or to give it a wrong password.
 */
#pragma once

#include "database/u_dmCon.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "FakeWms.h"

#include <QJsonDocument>

#include <memory>

namespace wmstest {

using wqivtest::companySql;
using wqivtest::companyValue;
using wqivtest::failureOf;

inline const QString kUser = QStringLiteral("depozit ERP");
// Holds a double quote, a backslash, a space and a non-ASCII letter, so the login body shows
// whether the client escapes them in JSON.
inline const QString kPass = QStringLiteral("p\"a\\ss ă");
inline const QString kCod = QStringLiteral("CL-3PL-07");

// Partners, articles, a WMS warehouse and documents of the tests; made once per process.
inline void createReference()
{
    // done persists across tests. firstUseOfDatabases decides from it whether the rows still need
    // inserting, and when it says no, nothing is inserted.
    static int done = -1;
    if (!wqivtest::firstUseOfDatabases(done))
        return;
    // W100 has a stockable positive line, a negative line and a non-stockable line. W101 has only
    // a negative line, W102 only a non-stockable one, and W103 is an NIR. WMS2 has no warehouse
    // code. 'WMS Bax fara coef' has an alternative unit without a factor.
    companySql(QStringLiteral(R"SQL(
        INSERT INTO partener (partener, cod_fiscal, da_nu_persoana_juridica, adr_cod_iso_tara, adr_judet,
                              adr_localitate, adr_adresa, telefon, email_adr)
        VALUES ('WMS Client SRL', 'RO123', true, 'RO', 'Ilfov', 'Otopeni', 'Str. Garii 1', '0700', 'c@x.ro'),
               ('WMS Persoana (Ion)', NULL, false, 'RO', 'Cluj', 'Cluj-Napoca', 'Str. Lunga 2', NULL, NULL);
        INSERT INTO partener_punct_lucru (partener, partener_punct_lucru, adr_pl_judet, adr_pl_localitate,
                                          adr_pl_adresa, persoana_contact)
        VALUES ('WMS Client SRL', 'Depozit Nord', 'Prahova', 'Ploiesti', 'Bd. Nord 10', 'Maria');
        INSERT INTO magazie (magazie, den_magazie, wms_serviciu, wms_cod_depozit)
        VALUES ('WMS1', 'Otopeni', NULL, 'CP-OTP'), ('WMS2', 'Local', NULL, NULL);
        INSERT INTO articol (articol, um, um_coresp, coef_um_coresp, cod_bare_um_coresp, da_nu_stocabil, cod_ean)
        VALUES ('WMS Surub M6', 'buc', 'cut', 100, '5940000000017', true, '5940000000000'),
               ('WMS Cablu', 'm', NULL, NULL, NULL, true, NULL),
               ('WMS Bax fara coef', 'buc', 'bax', NULL, NULL, true, NULL),
               ('WMS Transport', 'buc', NULL, NULL, NULL, false, NULL);
        INSERT INTO doc (data_doc, tip_doc, nr_doc, magazie_sursa, partener, partener_punct_lucru)
        VALUES ('2025-04-15', 'AVZ_C', 'W100', 'WMS1', 'WMS Client SRL', 'Depozit Nord'),
               ('2025-04-16', 'AVZ_C', 'W101', 'WMS1', 'WMS Client SRL', NULL),
               ('2025-04-17', 'AVZ_C', 'W102', 'WMS1', 'WMS Client SRL', NULL),
               ('2025-04-18', 'NIR',   'W103', 'WMS1', 'WMS Client SRL', NULL);
        INSERT INTO doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, lot) VALUES
               ('2025-04-15', 'AVZ_C', 'W100', 1, 'WMS Surub M6', 10, 'L1'),
               ('2025-04-15', 'AVZ_C', 'W100', 2, 'WMS Cablu', -2.5, NULL),
               ('2025-04-15', 'AVZ_C', 'W100', 3, 'WMS Transport', 1, NULL),
               ('2025-04-16', 'AVZ_C', 'W101', 1, 'WMS Cablu', -4, NULL),
               ('2025-04-17', 'AVZ_C', 'W102', 1, 'WMS Transport', 1, NULL),
               ('2025-04-18', 'NIR',   'W103', 1, 'WMS Surub M6', 50, 'L9');
    )SQL"));
}

// Quotes a value as an SQL string literal by doubling each single quote, so a'b becomes 'a''b'.
inline QString lit(QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

inline void setConfig(const QString &baseUrl, const QString &pass = kPass)
{
    // Deleting first leaves exactly one row, which the operations need.
    companySql(QStringLiteral("delete from config_crosspoint"));
    companySql(QStringLiteral("insert into config_crosspoint (firma_wms, base_url, username_wms, pass_wms, cod_client_3pl) "
                              "values ('Crosspoint', %1, %2, %3, %4)")
                   .arg(lit(baseUrl), lit(kUser), lit(pass), lit(kCod)));
}

// dmCon on the test company, the form, the fake WMS configured as the company's.
class WmsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wqivtest::application("test_wms");
        wqivtest::makeCompanyDmCon(instances, QStringLiteral("ion"));
        instances.make(fmxProcWmsCrosspoint);
        createReference();
        wms = std::make_unique<FakeWms>(kUser, kPass, kCod);
        // The trailing slash is deliberate: the login test checks that it is not doubled in the
        // request target.
        setConfig(wms->baseUrl() + "/");
    }
    void TearDown() override
    {
        wms.reset();
        instances.destroyAll();
    }

    TfmxProcWmsCrosspoint *form() { return fmxProcWmsCrosspoint; }

    wqivtest::Instances instances;
    std::unique_ptr<FakeWms> wms;
};

} // namespace wmstest
