// One set of instances and reference rows for every test of the binary.

#include "DpdTestSupport.h"

#include "u_dmAWB.h"
#include "u_dmCon.h"
#include "u_fmxProcAWB.h"

namespace dpdtest {

void Environment::createReference()
{
    wqivtest::companySql(QStringLiteral(R"sql(
        insert into partener (partener, da_nu_persoana_juridica) values ('D-Client SRL', true);
        insert into magazie (magazie, den_magazie) values ('DM1', 'Depozit');
        insert into articol (articol, da_nu_stocabil) values ('D-Art', true);
        insert into emitent (emitent, operator_parola) values ('d-tester', 'x');
    )sql"));
}

void Environment::createInstances()
{
    instances.make(dmAWB);
    instances.make(fmxProcAWB);
}

} // namespace dpdtest

namespace {
const testing::Environment *const kEnv = testing::AddGlobalTestEnvironment(new dpdtest::Environment);
}
