#pragma once

// What the tests of the DPD and Sameday operations and dialogs share: one set of instances for
// the binary, the reference rows, and the fake courier services.

#include "AppFixture.h"
#include "FakeCouriers.h"
#include "QtPrinters.h"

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

#include "platform/ui/TestSeam.h"

#include <QLocale>
#include <QTemporaryDir>

#include <memory>

namespace dpdtest {

// SQL on the fixture's reference database (the courier locality lists).
void genSql(const QString &sql);
// How many sessions the program still has on the reference database, once a closed one has had
// time to leave the server's list.
QString referenceSessions();

// What the dialog tests share: the fake couriers, their accounts, localities, partners and
// documents, message boxes recorded, numbers and dates written as the C locale writes them.
class ShipmentDialogTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // DPD account "Vanzari" and two Sameday accounts ("Sediu" for the work point of warehouse DM1).
    void accounts();
    // A client document of partner (work point pl, may be empty); deliveryTo fills the
    // document's own delivery address (county, locality).
    static void doc(const QString &kind, const QString &nr, const QString &partner, const QString &pl = {},
                    const QString &deliveryCounty = {}, const QString &deliveryLocality = {});
    // The document-key list of documents dated kDocDate.
    static QString keys(const QStringList &kindNr);
    // "awb|firma|tip_awb|loc_emitere" of each awb row, in document order, and the lines marked.
    static QString recorded();

    static const QString kDocDate;
    ui::ScriptedDialogs dialogs;
    std::unique_ptr<FakeCouriers> fake;
    QTemporaryDir home;
};

} // namespace dpdtest
