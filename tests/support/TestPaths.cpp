/*
 * Keeps every temporary directory a test asks for in one process-wide list guarded by a mutex, so
 * each one lives until static destruction removes it. The first isolateHome() call also makes one
 * of these directories HOME. freshTempDir() isolates the standard paths first, then adds a new
 * directory.
 */
#include "TestPaths.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace wqivtest {

namespace {

struct TempDirs
{
    std::mutex mutex;
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    QString home;
    pid_t owner = getpid();

    ~TempDirs()
    {
        // A forked child (death tests) leaves its parent's directories alone.
        if (getpid() != owner)
            for (auto &dir : dirs)
                dir->setAutoRemove(false);
    }

    QString make()
    {
        // The X's are replaced to give a unique name under the system temporary directory.
        auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/wqiv-test-XXXXXX");
        if (!dir->isValid())
            throw std::runtime_error("cannot create a temporary directory: "
                                     + dir->errorString().toStdString());
        const QString path = dir->path();
        dirs.push_back(std::move(dir));
        return path;
    }
};

TempDirs &tempDirs()
{
    static TempDirs instance;
    return instance;
}

} // namespace

QString isolateHome()
{
    TempDirs &t = tempDirs();
    std::lock_guard lock(t.mutex);
    if (t.home.isEmpty()) {
        t.home = t.make();
        qputenv("HOME", t.home.toUtf8());
    }
    return t.home;
}

QString isolateStandardPaths()
{
    const QString home = isolateHome();
    QStandardPaths::setTestModeEnabled(true);
    return home;
}

QString freshTempDir()
{
    // Called before taking the lock, because isolateHome() takes the same non-recursive mutex.
    isolateStandardPaths();
    TempDirs &t = tempDirs();
    std::lock_guard lock(t.mutex);
    return t.make();
}

} // namespace wqivtest
