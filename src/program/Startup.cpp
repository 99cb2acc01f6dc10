#include "program/Startup.h"

#include "program/Instances.h"
#include "program/u_wMenuQIV.h"
#include "settings/AppConfig.h"
#include "settings/OutsideCalls.h"

#include "platform/ui/PlainText.h"
#include "platform/ui/QtTexts.h"
#include "platform/ui/Remembered.h"
#include "platform/ui/WindowFit.h"

#include <QApplication>

void prepareProcess()
{
    // With TZ unset, glibc re-reads /etc/localtime on every local-time conversion (one stat per
    // date-time value read from the server); naming the same zone file makes it read once.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

void startProgram(QApplication &app)
{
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
    // what the windows remember between runs (the last export folder) sits with the settings
    ui::setRememberedFile(AppConfig::rememberedFile());

    createInstances();
    // Every widget asks to be polished (styled) in the event loop's first turn; for the windows
    // made here, hidden until the user opens them, that is a good part of the start-up. Each is
    // polished anyway when it is first shown or measured.
    QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
    QObject::connect(wMenuQIV, &TwMenuQIV::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    wMenuQIV->show();
}
