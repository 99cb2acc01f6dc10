#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
namespace ui {
class Grid;
}

// Import of a FAN Courier expense workbook: each row's invoice date and value without VAT go
// to its AWB (CourierInvoiceImport); rows the database refuses keep its message in the list's
// "err" column, which is never written to the database. Reading and recording run as busy
// calls: the window repaints and shows their progress, and takes no input meanwhile; the
// recording can be stopped from its notice, between statements. The list shows one file's
// rows in file order, each with its row in the workbook ("Rand"); LabelFisier says which file
// that is and what became of its rows (also when a file chosen later was refused), and
// MemoErr shows the current row's message whole.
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
    QLabel *LabelFisier;     // which file the list shows, and its rows' counts
    QPlainTextEdit *MemoErr; // the current row's message, whole

    void ButtonImportClick();

    // The open-file question: returns the chosen path, empty when the user cancels. Production
    // asks with a file dialog; tests install their own answer (an empty function restores it).
    using OpenFileAsker = std::function<QString(QWidget *parent)>;
    static void setOpenFileAsker(OpenFileAsker asker);

private:
    static OpenFileAsker &asker();
    void showCurrentRow();
    // The list shows nothing of the file `file` (refused, or cut off before its list).
    void notListed(const QString &file);

    QString m_listed; // what LabelFisier says of the file the list shows (empty: none yet)
};

extern TwImportCheltAwb_Fan *wImportCheltAwb_Fan;
