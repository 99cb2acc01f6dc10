// wQiv's start-up as main() does it, up to its first window painted (see StartupProbe.h).
#include "program/Startup.h"
#include "program/u_wMenuQIV.h"

#include "StartupProbe.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    prepareProcess();
    QApplication app(argc, argv);
    startProgram(app);
    new startup_probe::FirstPaint(wMenuQIV);
    return app.exec();
}
