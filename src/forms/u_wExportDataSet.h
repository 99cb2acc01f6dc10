#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace data {
class Dataset;
}

// Writers of the rows a dataset shows (its filter applies), UTF-8.
//
// CSV: a header line with every field name in double quotes, then one line per row, values
// separated by commas, lines ended by CR LF, a byte-order mark first so spreadsheets read the
// text as UTF-8. Text values are quoted with inner quotes doubled (line breaks stay inside the
// quotes); other values are not quoted: numbers in their shortest form with a dot, dates
// yyyy-MM-dd, date-times yyyy-MM-dd HH:mm:ss[.zzz], Booleans true/false; a null is an empty
// field (an empty text is ""). A date or time the calendar cannot hold (the server's infinity,
// 24:00:00, a local time the clock skips) is the server's text, quoted.
//
// JSON: an array with one object per row, keys the field names in field order; numbers and
// Booleans as JSON values, dates and date-times as ISO text, nulls as null.
//
// Both write to a temporary file and replace path only when everything was written, so a
// failure leaves an existing file untouched. They throw data::DataError with the file
// system's message when the file cannot be written. The current row does not move.
void exportDatasetCsv(data::Dataset &ds, const QString &path);
void exportDatasetJson(data::Dataset &ds, const QString &path);

// Points the export dialog (made on first use when the program has not made it) at ds with
// the proposed file name, and shows it non-modally. A list not searched yet (closed) is
// refused with "Apasati butonul \"Cauta\".".
void showExportDialog(data::Dataset *ds, const QString &fileName);

// The export dialog: writes the rows of PgQuery1 to a CSV or JSON file chosen by the user.
class TwExportDataSet : public QDialog
{
    Q_OBJECT
public:
    explicit TwExportDataSet(QWidget *parent = nullptr);

    QString pFileName;                 // proposed file name without extension ("exportDate" when empty)
    data::Dataset *PgQuery1 = nullptr; // the caller's dataset

    QGroupBox *GroupBoxTipFisier;
    QRadioButton *RadioButtonCsv;
    QRadioButton *RadioButtonJson;
    QPushButton *ButtonLocatieFisier;

    // "Alegeti locatie fisier": asks for the file, then writes it. Throws ui::UserError
    // ("Apasati butonul \"Cauta\"." before asking, when the list is closed) or
    // data::DataError (file not writable).
    void ButtonLocatieFisierClick();

    // The save-file question. Gets the dialog's parent, the filter ("*.csv") and the proposed
    // path; returns the chosen path, or an empty text when the user cancels. Production asks
    // with a file dialog; tests install their own answer (an empty function restores it).
    using SaveFileAsker = std::function<QString(QWidget *parent, const QString &filter, const QString &proposed)>;
    static void setSaveFileAsker(SaveFileAsker asker);

private:
    static SaveFileAsker &asker();
};

extern TwExportDataSet *wExportDataSet;
