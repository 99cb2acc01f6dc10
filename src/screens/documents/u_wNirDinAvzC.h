#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
namespace ui {
class DateEdit;
}

// Asks for the date and number of the receipt note the browser makes from a delivery note.
class TwNirDinAvzC : public QDialog
{
    Q_OBJECT
public:
    explicit TwNirDinAvzC(QWidget *parent = nullptr);

    // Proposed date and number, set by the caller before showing.
    QDate pDataDoc;
    QString pNrDoc;

    ui::DateEdit *DateEdit1;
    QLineEdit *EditNrDoc;
    QPushButton *ButtonOK;

    void ShowModal(const std::function<void(int modalResult)> &onClose = {});

    // handlers
    void FormShow();
};

extern TwNirDinAvzC *wNirDinAvzC;
