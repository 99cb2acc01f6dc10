#pragma once

// What the tests of the DPD and Sameday operations and dialogs share: one set of instances for
// the binary, the reference rows, and the fake courier services.

#include "AppFixture.h"
#include "QtPrinters.h"
#include "FakeCouriers.h"

namespace dpdtest {

class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment("test_dpd", QStringLiteral("d-tester")) {}

protected:
    void createReference() override;
    void createInstances() override;
};

} // namespace dpdtest
