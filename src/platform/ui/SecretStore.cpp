/*
 * Reads and writes single secrets through QtKeychain jobs, turning each asynchronous job into a
 * blocking call with a time limit. read and write each build a job, connect a handler that copies
 * the job's outcome into their own locals, and hand the job to runBounded. runBounded spins a
 * local event loop until the job finishes or a timer quits the loop. Both calls need a
 * QCoreApplication to exist; without one the job is dropped and the call fails at once.
 */
#include "platform/ui/SecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <qt6keychain/keychain.h>
#include <QTimer>

namespace ui {

namespace {

// Runs the job and waits for it at most `timeoutMs`. A job that has not finished by then is left
// to delete itself whenever it does; its result is no longer wanted.
bool runBounded(QKeychain::Job *job, int timeoutMs, QString *error)
{
    // Without an application object there is no event loop to wait in, so the job is deleted
    // without being started.
    if (!QCoreApplication::instance()) {
        delete job;
        if (error)
            *error = QStringLiteral("no application object to reach the secret store from");
        return false;
    }
    job->setAutoDelete(true);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that fails synchronously inside start() has already set finished, so the loop is not
    // entered at all.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        // The loop and the flag die with this frame, so the job's link to them is cut here; the
        // auto-deleted job still cleans itself up when it ends.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        if (error)
            *error = QStringLiteral("the secret store did not answer within %1 s").arg(timeoutMs / 1000.0);
        return false;
    }
    return true;
}

} // namespace

std::optional<QString> SecretStore::read(const QString &service, const QString &key, QString *error, int timeoutMs)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    // With the fallback off, a desktop without a secret store answers with an error instead of a
    // copy kept elsewhere.
    job->setInsecureFallback(false);
    std::optional<QString> secret;
    // Disconnected when the wait is given up, so a late answer never touches these locals.
    const QMetaObject::Connection result =
        QObject::connect(job, &QKeychain::Job::finished, job, [&secret, error](QKeychain::Job *j) {
            // This handler is connected before runBounded's own, so it runs first and secret is
            // filled before the loop quits. A missing entry leaves both secret and error
            // untouched, which is how nullopt without an error means none is stored.
            if (j->error() == QKeychain::NoError)
                secret = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
            else if (error && j->error() != QKeychain::EntryNotFound)
                *error = j->errorString();
        });
    if (!runBounded(job, timeoutMs, error)) {
        QObject::disconnect(result);
        return std::nullopt;
    }
    return secret;
}

bool SecretStore::write(const QString &service, const QString &key, const QString &secret, QString *error,
                        int timeoutMs)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setInsecureFallback(false);
    job->setTextData(secret);
    bool ok = false;
    const QMetaObject::Connection result =
        QObject::connect(job, &QKeychain::Job::finished, job, [&ok, error](QKeychain::Job *j) {
            ok = j->error() == QKeychain::NoError;
            if (!ok && error)
                *error = j->errorString();
        });
    if (!runBounded(job, timeoutMs, error)) {
        QObject::disconnect(result);
        return false;
    }
    return ok;
}

} // namespace ui
