#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
namespace ui {
class Grid;
}

// A supplier document's prices beside the prices the supplier asks the company; "OK" copies
// the supplier's price into the lines in the document's currency.
class TwDocVerificaPretFurnizor : public QDialog
{
    Q_OBJECT
public:
    explicit TwDocVerificaPretFurnizor(QWidget *parent = nullptr);

    // The document, set by the caller before showing.
    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;

    QLabel *LabelPartener;
    QLabel *LabelDoc;
    ui::Grid *Grid1;
    QGroupBox *GroupBoxModifica; // "Modifica \"pret\" cu \"pret la furnizor\""
    QRadioButton *RadioButtonToate;
    QRadioButton *RadioButtonArticolCurent;
    QPushButton *ButtonOK;
    data::Query *dsDifPretDocVsFurnizor;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1;

    // Reads the lines and shows the dialog modally; onClose gets the modal result.
    void ShowModal(const std::function<void(int modalResult)> &onClose = {});

    // handlers
    void FormShow();
    void ButtonOKClick();

private:
    void copiazaPretFurnizor();
};

extern TwDocVerificaPretFurnizor *wDocVerificaPretFurnizor;
