#include "Instances.h"
#include "u_wMenuQIV.h"

#include "ui/WindowFit.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // With TZ unset, glibc re-reads /etc/localtime on every local-time conversion (one stat per
    // date-time value read from the server); naming the same zone file makes it read once.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    // the main window's closing ends the process, whatever other screens are open
    app.setQuitOnLastWindowClosed(false);
    // every window opens inside the screen's free area, also on a small laptop display
    app.installEventFilter(new ui::WindowFit(&app));

    createInstances();
    QObject::connect(wMenuQIV, &TwMenuQIV::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    wMenuQIV->show();
    return app.exec();
}
