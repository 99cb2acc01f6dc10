// The reference: an empty Qt Widgets window, up to its first paint (see StartupProbe.h).
#include "StartupProbe.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    new startup_probe::FirstPaint(&window);
    window.show();
    return app.exec();
}
