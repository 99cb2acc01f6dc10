#include "program/Instances.h"
#include "program/u_wMenuQIV.h"
#include "settings/AppConfig.h"
#include "settings/OutsideCalls.h"

#include "platform/ui/QtTexts.h"
#include "platform/ui/SecretStore.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/WindowFit.h"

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
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        err << "Database password: " << Qt::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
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
    if (argc == 2 && std::strcmp(argv[1], "--store-database-password") == 0)
        return storeDatabasePassword(argc, argv);

    // With TZ unset, glibc re-reads /etc/localtime on every local-time conversion (one stat per
    // date-time value read from the server); naming the same zone file makes it read once.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    // the main window's closing ends the process, whatever other screens are open
    app.setQuitOnLastWindowClosed(false);
    // every window opens inside the screen's free area, also on a small laptop display
    app.installEventFilter(new ui::WindowFit(&app));
    // labels and tooltips show text from outside (servers, the database) as text, never as markup
    app.installEventFilter(new ui::PlainTextFilter(&app));
    // calls to couriers, mail, the report server... show they are busy and keep windows painted
    installOutsideCallSupport();
    // the standard buttons and dialogs speak the program's language
    ui::installQtTranslations(app);

    createInstances();
    QObject::connect(wMenuQIV, &TwMenuQIV::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    wMenuQIV->show();
    return app.exec();
}
