#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
namespace ui {
class Grid;
}

// Compares the prices of a client document's lines with the price policy and, for the lines
// the user leaves ticked, writes the policy price into the line.
class TwDocVerificaPret : public QDialog
{
    Q_OBJECT
public:
    explicit TwDocVerificaPret(QWidget *parent = nullptr);

    // The document, set by the caller before showing.
    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;

    QLabel *LabelTitlu;
    ui::Grid *Grid1;
    QPushButton *ButtonModifica; // "Modifica preturile la pozitiile selectate"
    data::Query *dsVerificaPret;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1;

    // Reads the lines and shows the dialog modally; onClose gets the modal result. A document
    // kind the check does not serve fails before anything is read or shown.
    void ShowModal(const std::function<void(int modalResult)> &onClose = {});

    // handlers
    void FormShow();
    void ButtonModificaClick();
    // A tick may change only on a line whose price differs from the policy price.
    void dsVerificaPretselectatChange(int row);

    static QString refuzTipDoc();

private:
    void setHeading(const QString &text, const QColor &color);
};

extern TwDocVerificaPret *wDocVerificaPret;
