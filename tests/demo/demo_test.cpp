// The demo company as scripts/demo loads it (db/company, then db/demo/company): its outside
// warehouse is set up as a company using one has it, so the warehouse actions reach the
// warehouse's address, where the demo starts nothing, and end with the connection error.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "database/u_dmQiv_stoc.h"
#include "screens/app/u_mArticolCauta.h"
#include "screens/documents/u_wDocsClienti.h"
#include "screens/stock/u_wDialogAvizCrosspoint.h"
#include "screens/stock/u_wDialogFactCrosspoint.h"
#include "screens/stock/u_wDocsStoc.h"
#include "services/downloads/u_fmxProcURL.h"
#include "services/reports/u_fmxProcedures.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "TestPaths.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QUrl>

#include <gtest/gtest.h>

using wqivtest::companyValue;

namespace {

const QString kRefused = QStringLiteral("WMS Crosspoint: conexiunea a fost refuzata.");

// The demo's company SQL on the fixture's company database, in the order scripts/loaddb runs it.
class Environment : public wqivtest::SharedInstancesEnvironment
{
public:
    Environment() : SharedInstancesEnvironment("test_demo", QStringLiteral("demo")) {}

protected:
    void createReference() override
    {
        QDir dir(QStringLiteral(WQIV_SOURCE_DIR "/db/demo/company"));
        QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files);
        QCollator version;
        version.setNumericMode(true);
        std::sort(files.begin(), files.end(), version);
        ASSERT_FALSE(files.isEmpty());
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            wqivtest::companySql(QString::fromUtf8(f.readAll()));
        }
    }
    void createInstances() override
    {
        wqivtest::isolateStandardPaths();
        instances.make(dmQiv_cl);
        instances.make(dmQiv_stoc);
        instances.make(fmxProcWmsCrosspoint);
        instances.make(fmxProcedures);
        instances.make(fmxProcURL);
        instances.make(mArticolCauta);
        instances.make(wDialogAvizCrosspoint);
        instances.make(wDialogFactCrosspoint);
        instances.make(wDocsClienti);
        instances.make(wDocsStoc);
    }
};

const auto *const environment = ::testing::AddGlobalTestEnvironment(new Environment);

// The message the user reads after an action: a box shown, or the error it ended with.
QString outcome(ui::ScriptedDialogs &seam, const std::function<void()> &action)
{
    seam.clear();
    const QString failed = wqivtest::failureOf(action);
    const QStringList shown = seam.messages();
    return failed.isEmpty() ? shown.join(QLatin1Char('\n')) : failed;
}

} // namespace

TEST(Demo, TheWarehouseAddressIsOnLoopbackAndNothingListensThere)
{
    ASSERT_EQ(companyValue("select count(*) from config_crosspoint").toStdString(), "1");
    const QUrl url(companyValue("select base_url from config_crosspoint"));
    EXPECT_EQ(url.host().toStdString(), "127.0.0.1");
    QTcpSocket probe;
    probe.connectToHost(url.host(), quint16(url.port(80)));
    EXPECT_FALSE(probe.waitForConnected(3000)) << "something listens at " << url.toString().toStdString();
}

// "WMS - livreaza" on the delivery note and the invoice of the outside warehouse: the checklist
// as it opens (the client's own links first), then the warehouse, which is not there.
TEST(Demo, WmsLivreazaReachesTheWarehouseAndEndsWithTheConnectionError)
{
    TwDocsClienti *w = wDocsClienti;
    w->FormShow();
    w->DateEditCautaDocs->setDate(QDate::currentDate().addDays(-30));
    const struct
    {
        bool aviz;
        const char *nr, *checklist;
        QTreeWidgetItem *entry;
    } cases[] = {
        {true, "AW5001", "wDialogAvizCrosspoint", w->TreeViewItemMenuAvizWmsLivreaza},
        {false, "FW5001", "wDialogFactCrosspoint", w->TreeViewItemMenuFactWmsLivreaza},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nr);
        data::Query *m = c.aviz ? dmQiv_cl->dsDocClientiAvzC : dmQiv_cl->dsDocClientiFactCI;
        c.aviz ? w->Button2CautaClick() : w->Button3CautaClick();
        // the newest document of its list, where the list opens
        ASSERT_TRUE(m->active() && !m->isEmpty());
        EXPECT_EQ(m->fieldByName(QStringLiteral("nr_doc")).asString().toStdString(), c.nr);
        EXPECT_EQ(m->fieldByName(QStringLiteral("wms_serviciu")).asString().toStdString(), "Crosspoint");

        ui::ScriptedDialogs seam;
        bool asked = false;
        seam.onModal(c.checklist, [&](QDialog *) {
            asked = true;
            return int(ui::mrOk);
        });
        const QString said = outcome(seam, [&] { w->MenuItemClick(c.entry); });
        EXPECT_TRUE(asked);
        EXPECT_TRUE(said.contains(kRefused)) << said.toStdString();
        EXPECT_EQ(companyValue(QStringLiteral("select count(*) from doc_stoc_extern where nr_doc = '%1'").arg(c.nr)), "0");
    }
}

// "WMS - transmite" on each stock document of the outside warehouse not sent yet: the partner
// goes first, to the warehouse, which is not there.
TEST(Demo, WmsTransmiteReachesTheWarehouseAndEndsWithTheConnectionError)
{
    TwDocsStoc *w = wDocsStoc;
    w->DateEditCautaDocs->setDate(QDate::currentDate().addDays(-30));
    w->ButtonCautaClick();
    data::Query *docs = dmQiv_stoc->dsDocStoc;
    const QStringList unsent{"DS-CF1", "DS-WR2", "DS-AF1"};
    for (const QString &nr : unsent) {
        SCOPED_TRACE(nr.toStdString());
        ASSERT_TRUE(docs->locate(QStringLiteral("nr_doc"), nr));
        EXPECT_EQ(docs->fieldByName(QStringLiteral("wms_serviciu")).asString().toStdString(), "Crosspoint");
        ui::ScriptedDialogs seam;
        const QString said = outcome(seam, [&] { w->TreeViewItemWmsTransmiteClick(); });
        EXPECT_TRUE(said.startsWith("Eroare transmitere partener = ")) << said.toStdString();
        EXPECT_TRUE(said.contains(kRefused)) << said.toStdString();
        EXPECT_EQ(companyValue("select count(*) from doc_stoc_extern where nr_doc = '" + nr + "'"), "0");
    }
}
