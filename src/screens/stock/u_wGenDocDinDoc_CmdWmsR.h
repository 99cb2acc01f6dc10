#pragma once

#include <QDate>
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace ui {
class DateEdit;
}

// Asks for the kind, number, date and currency of the supplier document to generate from a
// warehouse order. The caller reads the answers when the dialog closed with OK.
class TwGenDocDinDoc_CmdWmsR : public QDialog
{
    Q_OBJECT
public:
    explicit TwGenDocDinDoc_CmdWmsR(QWidget *parent = nullptr);

    static const QString msgTransferLei;   // "Moneda \"AVZ_F Transfer\" trebuie sa fie \"Lei\"."
    static const QString msgMonedaLipsa;   // no currency selected

    ui::DateEdit *DateEdit1;
    QComboBox *ComboBoxTipDoc;
    QLineEdit *Edit1;
    QComboBox *ComboBoxMoneda;
    QPushButton *Button1; // "OK"

    // The partner's default currency, set by the caller before showing ("Lei" when none).
    QString pMonedaDefaultLaPartener;

    // The date of the document to generate: the picked one, today when the editor was left empty.
    QDate DataDoc() const;

    // handlers
    void FormShow();
    void ComboBoxTipDocChange();
    void Button1Click();

private:
    void preselectMoneda();
};

extern TwGenDocDinDoc_CmdWmsR *wGenDocDinDoc_CmdWmsR;
