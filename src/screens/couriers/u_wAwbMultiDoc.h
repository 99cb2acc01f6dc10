#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
namespace data {
class DatasetModel;
}
namespace ui {
class DateEdit;
class Grid;
} // namespace ui

// One AWB for several documents: the delivery notes, invoices and service reports from a date on
// that still have goods without AWB; the user ticks those that travel together and hands them,
// in list order, to the FAN Courier, DPD or Sameday dialog. Created once; closing it hides it.
class TwAwbMultiDoc : public QWidget
{
    Q_OBJECT
public:
    explicit TwAwbMultiDoc(QWidget *parent = nullptr);

    static const QString msgNiciUnDocument; // an emit with no ticked document

    QLabel *LabelTitlu;                // "AWB - MultiDocument"
    QLabel *Label1;                    // "Incepand cu data"
    ui::DateEdit *DateEditDataIncep;
    QPushButton *ButtonCauta;
    QPushButton *ButtonGenAWB;         // "Emite AWB FAN"
    QPushButton *ButtonGenAwbDPD;      // "Emite AWB DPD"
    QPushButton *ButtonGenAwbSMD;      // "Emite AWB SMD"
    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    QLabel *LabelStatus;               // what the last emission made, until a later one fails
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1; // dmAWB->dsDocFaraAwb

    // handlers
    void FormShow();
    void ButtonCautaClick();
    void ButtonFilterClick();
    void ButtonGenAWBClick();
    void ButtonGenAwbDPDClick();
    void ButtonGenAwbSMDClick();

private:
    // The ticked documents as a document-key list; refuses an unsearched list or no tick.
    QString documenteBifate(std::function<void(const QDate &, const QString &, const QString &)> eachKey = {});
    void reincarca();
    // Runs a shipment dialog for the ticked documents; when it wrote, the status names the new AWB.
    bool emite(const QString &documente, const std::function<bool()> &dialog);
    // An emit press: when it fails, the status of an earlier emission goes with it.
    void attempt(const std::function<void()> &emission);
    int m_nrBifate = 0; // documents in the last ticked list
};

extern TwAwbMultiDoc *wAwbMultiDoc;
