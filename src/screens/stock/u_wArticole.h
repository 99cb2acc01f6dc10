#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include <QWidget>

#include <exception>
#include <initializer_list>
#include <vector>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
namespace ui {
class Grid;
}
namespace ui {
class Navigator;
}

// The article master list: edited in place, exported, and sent to the WMS one article at a
// time or all active ones at once; the WMS replies pile up in the two message boxes.
class TwArticole : public QWidget
{
    Q_OBJECT
public:
    explicit TwArticole(QWidget *parent = nullptr);

    data::Query *dsArticole;
    data::Query *dsWms;

    QPushButton *ButtonCauta;
    QGroupBox *GroupBoxWMS;
    QComboBox *ComboBoxWMS;
    QPushButton *ButtonCatreWMS;        // "Articol Selectat"
    QPushButton *ButtonTrimiteTotLaWMS; // "Articole Active"
    ui::Navigator *Navigator1;
    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    QPushButton *Button1; // "Export grid"
    ui::Grid *Grid1;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1;
    QPlainTextEdit *MemoMesajeErr;
    QPlainTextEdit *MemoMesajeOk;

    void ButtonCautaClick();
    void ButtonCatreWMSClick();
    void ButtonTrimiteTotLaWMSClick();
    void ButtonFilterClick();
    void Button1Click();
    void FormShow();
    void FormClose(); // refuses while the row is edited

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void postArticol(const QString &articol);
};

extern TwArticole *wArticole;

namespace wms_lists {
// The service guard of the sending buttons: only "Crosspoint" is served.
void requireCrosspoint(QComboBox *combo);
// Fills an empty service combo from dsWms (later searches leave it alone); the group is enabled
// only when a service was found.
void fillServices(data::Query *dsWms, QComboBox *combo, QWidget *group);
// Both boxes to their end, then the event loop paints and handles input.
void scrollAndPaint(QPlainTextEdit *a, QPlainTextEdit *b);
// A read-only message box named `name`.
QPlainTextEdit *newMemo(QWidget *parent, const char *name);
// The "Mesaje de eroare" / "Mesaje de succes" boxes side by side, each in its titled group.
QHBoxLayout *messageBoxes(QWidget *parent, QPlainTextEdit *err, QPlainTextEdit *ok);
// Keeps a screen's send buttons disabled for the length of a send-all run: the run lets the
// event loop work between sends, and a second press would start a run inside the run.
class SendRun
{
public:
    explicit SendRun(std::initializer_list<QWidget *> buttons);
    ~SendRun();
    SendRun(const SendRun &) = delete;
    SendRun &operator=(const SendRun &) = delete;

private:
    std::vector<QWidget *> m_buttons;
};
} // namespace wms_lists
