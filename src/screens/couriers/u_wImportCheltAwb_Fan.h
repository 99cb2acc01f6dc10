#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
namespace ui {
class Grid;
}

// Import of a FAN Courier expense workbook: each row's invoice date and value without VAT go
// to its AWB (CourierInvoiceImport); rows the database refuses keep its message in the list's
// "err" column, which is never written to the database. Reading and recording run as busy
// calls: the window repaints and shows their progress, and takes no input meanwhile.
class TwImportCheltAwb_Fan : public QWidget
{
    Q_OBJECT
public:
    explicit TwImportCheltAwb_Fan(QWidget *parent = nullptr);

    QLabel *LabelTitlu;
    QPushButton *ButtonImport;       // "Import"
    data::Query *dsJsonFactFan;      // the workbook's rows, each with its message, and the documents of their AWBs
    data::MemTable *mtJsonFactFan;   // what the grid shows: dsJsonFactFan's rows
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1;

    void ButtonImportClick();

    // The open-file question: returns the chosen path, empty when the user cancels. Production
    // asks with a file dialog; tests install their own answer (an empty function restores it).
    using OpenFileAsker = std::function<QString(QWidget *parent)>;
    static void setOpenFileAsker(OpenFileAsker asker);

private:
    static OpenFileAsker &asker();
};

extern TwImportCheltAwb_Fan *wImportCheltAwb_Fan;
