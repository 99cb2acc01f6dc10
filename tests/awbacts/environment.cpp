// One set of instances and reference rows for every test of the binary.

#include "database/u_dmAWB.h"
#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "program/u_wMenuQIV.h"
#include "screens/couriers/u_wAwbDpdTrimite.h"
#include "screens/couriers/u_wAwbFanCourierTrimite.h"
#include "screens/couriers/u_wAwbMultiDoc.h"
#include "screens/couriers/u_wAwbSamedayTrimite.h"
#include "screens/couriers/u_wAwbTrimite.h"
#include "screens/documents/u_wDocsClienti.h"
#include "services/couriers/u_fmxProcAWB.h"

#include "platform/data/Connection.h"

#include "AwbActsTestSupport.h"
#include "TestDatabases.h"

namespace {

class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    // The name "w-tester" is the same one inserted into emitent below and used as emitent and
    // operator by the documents the tests insert.
    Environment() : SharedInstancesEnvironment("test_awbacts", QStringLiteral("w-tester")) {}

protected:
    void createReference() override
    {
        awbactstest::sql(QStringLiteral(R"sql(
            insert into partener (partener, da_nu_persoana_juridica, telefon, adr_judet, adr_localitate,
                                  adr_strada) values
                ('W-Client SRL', true, '0211111111', 'Cluj', 'Cluj-Napoca', 'Str. Mare'),
                ('W-Alt Client SRL', true, '0212222222', 'Iasi', 'Iasi', 'Str. Mica');
            insert into magazie (magazie, den_magazie, eu_punct_lucru) values ('WM1', 'Depozit', 'Sediu');
            insert into articol (articol, da_nu_stocabil, greutate_bruta, den_scurta, proc_tva) values
                ('W-Greu', true, 2.5, 'Greu', 0),
                ('W-Mediu', true, 1.5, 'Mediu', 0),
                ('W-Mediu2', true, 1.51, null, 0),
                ('W-Usor', true, 0.1, 'Usor', 0);
            insert into emitent (emitent, operator_parola) values ('w-tester', 'x');
            insert into firma_servicii_web (firma, client_id, client_den, user_name, user_pass, protocol_transmisie,
                                            adresa_ip, eu_punct_lucru) values
                ('Fan Courier', '7032158', 'W-Cont Fan', 'fan user', 'fan pass', 'https', '127.0.0.1:1', 'Sediu'),
                ('DPD', '8001', 'Vanzari', 'dpd user', 'p&ss#1 +x', 'http', '127.0.0.1:1', 'Sediu'),
                ('SameDay', '9001', 'W-Cont Sameday', 'sd-user', 'sd pass&"x"', 'http', '127.0.0.1:1', 'Sediu');
        )sql"));
    }
    void createInstances() override
    {
        // the dialogs' courier localities live in the shared reference database
        wqivtest::pointAtCompany(dmCon->conQivGen);
        dmCon->conQivGen->setDatabase(wqivtest::TestDatabases::instance().genDb());
        // Each global that the tests use directly is made once here and kept for the whole binary,
        // so tests must reset any state they change on them.
        instances.make(wMenuQIV);
        instances.make(dmQiv_cl);
        instances.make(dmAWB);
        instances.make(fmxProcAWB);
        instances.make(wAwbTrimite);
        instances.make(wAwbFanCourierTrimite);
        instances.make(wAwbDpdTrimite);
        instances.make(wAwbSamedayTrimite);
        instances.make(wAwbMultiDoc);
        instances.make(wDocsClienti);
    }
};

// gtest takes ownership of the environment and runs its setup before the first test; keeping the
// result in a namespace-scope constant makes the registration happen during static initialization,
// before main runs the tests.
const testing::Environment *const kEnv = testing::AddGlobalTestEnvironment(new Environment);

} // namespace
