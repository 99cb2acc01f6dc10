#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
namespace data {
class DatasetModel;
}
namespace ui {
class Grid;
}

// Line picker of a one-document FAN Courier AWB: the lines of the document that have no AWB yet,
// all ticked; the user unticks the lines that do not travel. On OK the caller reads the ticked
// rows of dmAWB->dsAwbPoz.
class TwAwbTrimite : public QDialog
{
    Q_OBJECT
public:
    explicit TwAwbTrimite(QWidget *parent = nullptr);

    // the document whose lines are listed
    QDate paramDataDoc;
    QString paramTipDoc;
    QString paramNrDoc;

    QLabel *Label1; // header line
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSourcedsouAwbPoz;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;

    // handlers
    void FormShow();

};

extern TwAwbTrimite *wAwbTrimite;
