#include "database/u_dmCon.h"
#include "forms/u_mFilterDs.h"
#include "forms/u_wExportDataSet.h"
#include "screens/app/u_mArticolCauta.h"
#include "screens/app/u_mLogin.h"
#include "screens/documents/u_wScadStocOf.h"
#include "screens/documents/u_wStocComercial.h"
#include "screens/documents/u_wVeziScadereStoc.h"
#include "screens/documents/u_wVizualizareScanari.h"
#include "screens/stock/u_wDocCmdWmsR.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"
#include "settings/AppConfig.h"
#include "settings/OutsideCalls.h"

#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "platform/ui/PlainText.h"

#include "AppFixture.h"
#include "TestPaths.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>

// Under LeakSanitizer: fontconfig, which every binary with a QApplication loads for its fonts,
// keeps a few allocations of its own (font cache set-up) that it never frees; they belong to the
// system library, not to this program. Defined here, next to application(), so that every test
// binary making its QApplication through it links this in.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace wqivtest {

namespace {
QApplication *g_app = nullptr;
}

QApplication &application(const char *name)
{
    if (!g_app) {
        // A test binary never writes into the real home: its settings, journal and downloads
        // would outlive the run and meet another run of the same binary.
        isolateHome();
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps argc and argv for its whole life.
        static int argc = 1;
        static QByteArray program;
        static char *argv[] = {nullptr, nullptr};
        program = name;
        argv[0] = program.data();
        g_app = new QApplication(argc, argv);
        QCoreApplication::setApplicationName(QString::fromLatin1(name));
        // as the program does at start: outside calls run as the user meets them, labels and
        // tooltips show outside text as text
        installOutsideCallSupport();
        g_app->installEventFilter(new ui::PlainTextFilter(g_app));
    }
    return *g_app;
}

void destroyApplication()
{
    delete g_app;
    g_app = nullptr;
}

void companySql(const QString &sql)
{
    auto &dbs = TestDatabases::instance();
    dbs.exec(dbs.companyDb(), sql);
}

OrderRecordedAtClaim::OrderRecordedAtClaim(const QString &nrDoc)
{
    companySql(QStringLiteral(R"SQL(
        create function t_alta_fereastra() returns trigger language plpgsql as
        $$ begin
             insert into doc_stoc_extern (data_doc, tip_doc, nr_doc, firma_externalizare_stoc)
             values (new.data_doc, new.tip_doc, new.nr_doc, 'Crosspoint');
             return new;
           end $$;
        create trigger t_alta_fereastra before insert on lucru_extern_doc
            for each row when (new.nr_doc = '%1') execute function t_alta_fereastra();)SQL")
                   .arg(nrDoc));
}

OrderRecordedAtClaim::~OrderRecordedAtClaim()
{
    companySql(QStringLiteral("drop trigger t_alta_fereastra on lucru_extern_doc; drop function t_alta_fereastra();"));
}

QString companyValue(const QString &sql)
{
    auto &dbs = TestDatabases::instance();
    return dbs.queryValue(dbs.companyDb(), sql);
}

void pointAtCompany(data::Connection *c)
{
    auto &dbs = TestDatabases::instance();
    c->setServer(dbs.host());
    c->setPort(dbs.port());
    c->setDatabase(dbs.companyDb());
    c->setUsername(dbs.user());
    c->setPassword(dbs.password());
    c->setSslMode(QStringLiteral("require"));
}

void useFixtureDirectory(const QByteArray &webHost)
{
    auto &dbs = TestDatabases::instance();
    qputenv("WQIV_CONFIG", (freshTempDir() + "/none.conf").toUtf8());
    qputenv("WQIV_DIR_HOST", dbs.host().toUtf8());
    qputenv("WQIV_DIR_PORT", QByteArray::number(dbs.port()));
    qputenv("WQIV_DB_PASSWORD", dbs.password().toUtf8());
    qputenv("WQIV_WEB_HOST", webHost);
}

void pointAtFixtureDirectory(TdmCon *con)
{
    auto &dbs = TestDatabases::instance();
    con->conQivMob->setDatabase(dbs.mobDb());
    con->conQivGen->setDatabase(dbs.genDb());
}

void registerCompany(const QString &name, bool active)
{
    auto &dbs = TestDatabases::instance();
    dbs.exec(dbs.mobDb(), QStringLiteral("insert into m_firma (nume_firma, ip, port, db_name, activ) values "
                                         "('%1', '%2', %3, '%4', %5) on conflict do nothing")
                              .arg(name, dbs.host())
                              .arg(dbs.port())
                              .arg(dbs.companyDb(), active ? QStringLiteral("true") : QStringLiteral("false")));
}

QString logIn(const QString &company, const QString &user, const QString &password)
{
    mLogin->Edit1->setText(company);
    mLogin->Edit2->setText(user);
    mLogin->Edit3->setText(password);
    return failureOf([] { mLogin->Button1Click(); });
}

void closeQueries(QObject *module)
{
    for (data::Query *q : module->findChildren<data::Query *>()) {
        if (q->isEditing())
            q->cancel();
        q->setFiltered(false);
        q->setFilter(QString());
        q->close();
    }
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList shown(data::Dataset *ds, const QString &field)
{
    QStringList out;
    const int c = ds->fieldByName(field).index();
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, c).toString();
    return out;
}

void Instances::destroyAll()
{
    while (!m_undo.empty()) {
        const auto undo = std::move(m_undo.back());
        m_undo.pop_back();
        undo();
    }
}

TdmCon *makeCompanyDmCon(Instances &instances, const QString &user)
{
    instances.make(dmCon);
    pointAtCompany(dmCon->conQiv);
    dmCon->glUser = user;
    return dmCon;
}

void SharedInstancesEnvironment::SetUp()
{
    if (m_appName)
        application(m_appName);
    makeCompanyDmCon(instances, m_user);
    createReference();
    createInstances();
}

void SharedInstancesEnvironment::TearDown()
{
    instances.destroyAll();
    // what the program makes on first use, outside the instances: it goes with them, so that a
    // repeat of the tests (a new application) makes it afresh
    destroy(mFilterDs, wExportDataSet, mArticolCauta, wScadStocOf, wVeziScadereStoc, wStocComercial,
            wVizualizareScanari, wDocCmdWmsR, fmxProcWmsCrosspoint);
    if (m_appName)
        destroyApplication();
}

} // namespace wqivtest
