#pragma once

#include <QDate>
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class DateEdit;
}

// Copies a delivery note or an invoice in red (reversal) or in black.
class TwCopiereDocRosuNegru : public QDialog
{
    Q_OBJECT
public:
    explicit TwCopiereDocRosuNegru(QWidget *parent = nullptr);

    // The source document and the kind of copy, set by the caller before showing.
    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;
    bool pInRosu = false;

    QLabel *LabelTitlu;
    ui::DateEdit *DateEdit1;
    QLineEdit *EditNrDoc; // keeps what was typed at the previous opening
    QLabel *LabelNota;
    QPushButton *ButtonOK;

    void ShowModal(const std::function<void(int modalResult)> &onClose = {});

    // handlers
    void FormShow();
    void ButtonOKClick();
};

extern TwCopiereDocRosuNegru *wCopiereDocRosuNegru;
