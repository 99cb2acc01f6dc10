#pragma once

#include <QString>

class QDialog;

namespace ui {

// Everything that would wait on the user or leave the process goes through these
// process-wide seams. Production uses the defaults (message boxes, exec(), the desktop);
// tests install recorders (see TestSeam.h) so no test ever waits on a window.

class DialogSeam
{
public:
    virtual ~DialogSeam() = default;
    virtual void showMessage(const QString &text) = 0;
    // Information box whose detail waits behind a "Detalii" button.
    virtual void showMessage(const QString &text, const QString &details) = 0;
    virtual void showError(const QString &text) = 0;
    // Error box whose technical detail waits behind a "Detalii" button.
    virtual void showError(const QString &text, const QString &details) = 0;
    // Yes/No question; the default button is No and only Yes returns true.
    virtual bool confirm(const QString &text) = 0;
    // Yes/No question whose cut context waits behind a "Detalii" button.
    virtual bool confirm(const QString &text, const QString &details) = 0;
    // Runs the dialog modally and returns its modal result (closing the window gives Cancel).
    virtual int runModal(QDialog *dialog) = 0;
};

class ShellSeam
{
public:
    virtual ~ShellSeam() = default;
    virtual bool open(const QString &target) = 0;
};

class NotifierSeam
{
public:
    virtual ~NotifierSeam() = default;
    virtual void notify(const QString &name, const QString &title, const QString &text) = 0;
};

// The seam in force; installing nullptr restores the default. The caller keeps ownership.
DialogSeam &dialogSeam();
void setDialogSeam(DialogSeam *seam);
ShellSeam &shellSeam();
void setShellSeam(ShellSeam *seam);
NotifierSeam &notifierSeam();
void setNotifierSeam(NotifierSeam *seam);

} // namespace ui
