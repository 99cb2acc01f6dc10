#pragma once

// What the application-level tests share: the one QApplication of a test binary, dmCon pointed
// at the fixture's databases, the global instances a test makes (deleted in reverse order), the
// log-in as the user does it, and errors as the user sees them.
//
//   class Environment : public wqivtest::SharedInstancesEnvironment
//   {
//   public:
//       Environment() : SharedInstancesEnvironment("test_browser", QStringLiteral("b-user")) {}
//   protected:
//       void createReference() override { /* rows of the folder's own */ }
//       void createInstances() override { instances.make(dmQiv_cl); instances.make(wDocsClienti); }
//   };

#include "platform/ui/Messages.h"

#include "TestDatabases.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

class QApplication;
class QObject;
class TdmCon;
namespace data {
class Connection;
class Dataset;
} // namespace data

namespace wqivtest {

// The binary's QApplication, made on the first call (offscreen unless QT_QPA_PLATFORM says
// otherwise) with `name` as program and application name; later calls return the same one.
QApplication &application(const char *name = "wQiv");
// Deletes it, for an environment's TearDown once every widget is gone.
void destroyApplication();

// SQL on the fixture's company database.
void companySql(const QString &sql);
// While it lives, another session's recording of the warehouse order of document `nrDoc` lands
// inside the next claim of that document (after every look the pressing window took, before
// its check).
class OrderRecordedAtClaim
{
public:
    explicit OrderRecordedAtClaim(const QString &nrDoc);
    ~OrderRecordedAtClaim();
    OrderRecordedAtClaim(const OrderRecordedAtClaim &) = delete;
    OrderRecordedAtClaim &operator=(const OrderRecordedAtClaim &) = delete;
};
QString companyValue(const QString &sql);

// The connection on the fixture's company database as a log-in leaves conQiv: the test role,
// SSL required.
void pointAtCompany(data::Connection *c);

// AppConfig as on a machine without a configuration file: the directory server and the
// database password are the fixture's, the report server at webHost.
void useFixtureDirectory(const QByteArray &webHost);
// dmCon's directory connections on the fixture's copies of qiv_mob and qiv_gen.
void pointAtFixtureDirectory(TdmCon *con);
// A company in the directory whose database is the fixture's company database.
void registerCompany(const QString &name, bool active = true);

// Types into the log-in form as a user would and presses Login; the message of a failed
// attempt, empty on success.
QString logIn(const QString &company, const QString &user, const QString &password);

// The message a failing call shows the user; empty when it did not fail.
template<typename F>
QString failureOf(F &&call)
{
    try {
        call();
    } catch (const std::exception &e) {
        return ui::errorText(e);
    }
    return {};
}

// The message a failing call shows and the technical detail behind its "Detalii".
struct ShownFailure
{
    QString text, details;
};
template<typename F>
ShownFailure shownFailureOf(F &&call)
{
    try {
        call();
    } catch (const std::exception &e) {
        return {ui::errorText(e), ui::errorDetails(e)};
    }
    return {};
}

// Every query of a data module back to closed, with no pending edit and no filter.
void closeQueries(QObject *module);

// The bytes of a file; empty when it cannot be read.
QByteArray readFile(const QString &path);

// Values of one column over the rows a dataset shows.
QStringList shown(data::Dataset *ds, const QString &field);

// Deletes each instance in the order given and clears its global pointer.
template<typename... T>
void destroy(T *&...globals)
{
    ((delete globals, globals = nullptr), ...);
}

// The global instances a test made; destroyAll() (or the destructor) deletes them in the
// reverse order and clears each pointer. A global replaced meanwhile is deleted as it is then.
class Instances
{
public:
    template<typename T>
    T *make(T *&global)
    {
        global = new T;
        m_undo.push_back([&global] { destroy(global); });
        return global;
    }
    void destroyAll();
    ~Instances() { destroyAll(); }

private:
    std::vector<std::function<void()>> m_undo;
};

// dmCon made in `instances`, conQiv on the fixture's company database and `user` the session's
// user: what a log-in leaves behind.
TdmCon *makeCompanyDmCon(Instances &instances, const QString &user);

// One set of instances for every test of a binary: the QApplication (unless appName is null),
// dmCon as makeCompanyDmCon leaves it, the folder's reference rows, then its instances; all
// deleted in reverse order at the end, the application last.
class SharedInstancesEnvironment : public ::testing::Environment
{
public:
    SharedInstancesEnvironment(const char *appName, QString user) : m_appName(appName), m_user(std::move(user)) {}
    void SetUp() override;
    void TearDown() override;

protected:
    virtual void createReference() {}
    virtual void createInstances() {}
    Instances instances;

private:
    const char *m_appName;
    QString m_user;
};

} // namespace wqivtest
