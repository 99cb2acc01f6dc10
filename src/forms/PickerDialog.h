#pragma once

#include <QDialog>

// A picker window: created once at start-up and shown again at every use, so it prepares its
// list each time it is shown (FormShow). A failure there is shown to the user; the window
// stays open, so the user can still cancel.
class PickerDialog : public QDialog
{
    Q_OBJECT
public:
    virtual void FormShow() = 0;

protected:
    explicit PickerDialog(QWidget *parent = nullptr);
};
