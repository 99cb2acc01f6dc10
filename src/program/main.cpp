/*
 * With the single argument --store-database-password, it stores a password in the desktop's secret
 * store and exits. Otherwise it prepares the process, starts the program through startProgram and
 * runs its event loop.
 */
#include "program/Startup.h"
#include "settings/AppConfig.h"

#include "platform/ui/SecretStore.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

// `wQiv --store-database-password`: reads one line from standard input (not echoed on a
// terminal) and keeps it in the desktop's secret store as the database password.
int storeDatabasePassword(int argc, char *argv[])
{
    // SecretStore fails at once without an application object; a QCoreApplication needs no
    // display.
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        err << "Database password: " << Qt::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // Only echo is cleared; line input stays on, so the password still ends at Enter.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    // readLine drops the line end; piped input gives only its first line.
    const QString password = QTextStream(stdin).readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err << "\n";
    }
    if (password.isEmpty()) {
        err << "No password given; nothing stored.\n";
        return 1;
    }
    QString error;
    if (!ui::SecretStore::write(QString::fromLatin1(AppConfig::secretService),
                                QString::fromLatin1(AppConfig::databasePasswordKey), password, &error)) {
        err << "The secret store refused the password: " << error << "\n";
        return 1;
    }
    err << "The database password is in the desktop's secret store.\n";
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Any other argument list, extra arguments included, starts the program normally.
    if (argc == 2 && std::strcmp(argv[1], "--store-database-password") == 0)
        return storeDatabasePassword(argc, argv);

    prepareProcess();
    QApplication app(argc, argv);
    startProgram(app);
    return app.exec();
}
