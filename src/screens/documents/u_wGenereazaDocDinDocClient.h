#pragma once

#include "platform/data/Query.h"

#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
namespace ui {
class DateEdit;
}

// Generates a delivery note or an invoice from a client order: from what is left to deliver
// (optionally per delivery point) or from the order's uninvoiced delivery notes.
class TwGenereazaDocDinDocClient : public QDialog
{
    Q_OBJECT
public:
    explicit TwGenereazaDocDinDocClient(QWidget *parent = nullptr);

    // The order, set by the caller before showing.
    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;
    // True once a generation ran and the dialog closed.
    bool pDocGenerat = false;

    ui::DateEdit *DateEdit1; // "Data doc"
    QComboBox *ComboBoxMoneda; // "Moneda doc"
    QGroupBox *GroupBoxTipDoc; // "Tip document"
    QRadioButton *RadioButtonAvz;
    QRadioButton *RadioButtonFact;
    QRadioButton *RadioButtonAvzPl;
    QRadioButton *RadioButtonFactCumulat;
    QRadioButton *RadioButtonFactNecumulat;
    QCheckBox *CheckBoxAvzLimStoc;
    QCheckBox *CheckBoxAvzScadeStoc;
    QCheckBox *CheckBoxFactLimStoc;
    QCheckBox *CheckBoxFactScadeStoc;
    QCheckBox *CheckBoxAvzPlLimStoc;
    QCheckBox *CheckBoxAvzPlScadeStoc;
    QGroupBox *GroupBoxVerifPret; // "Verificare preturi"
    QLabel *LabelVerifPret;
    QPushButton *ButtonVerifica;
    QPushButton *ButtonGenereaza; // "Genereaza Document"

    data::Query *dsVerificaPret;
    data::StoredProc *o_gen_fact_din_avizele_cmdc;
    data::StoredProc *o_gen_avz_fact_din_rest_livr_cmdc;
    data::StoredProc *o_gen_avz_din_rest_livr_cmdc_locatii;

    // Prepares the dialog and shows it modally; returns when it closed.
    void ShowModal();

    // handlers
    void FormShow();
    void ButtonVerificaClick();
    void ButtonGenereazaClick();

    static QString refuzMoneda();
};

extern TwGenereazaDocDinDocClient *wGenereazaDocDinDocClient;
