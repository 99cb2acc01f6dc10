#pragma once

// The filter dialog and the export form against the test company database: the jobs log as
// a real caller, and a second list screen of our own with the same button names.

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "forms/FilterButton.h"
#include "forms/u_mFilterDs.h"
#include "forms/u_wExportDataSet.h"
#include "screens/app/u_wLogCron.h"

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TestSeam.h"

#include "AppFixture.h"
#include "QtPrinters.h"
#include "TestPaths.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace filttest {

inline QApplication &application() { return wqivtest::application(); }
using wqivtest::companySql;
using wqivtest::pointAtCompany;
using wqivtest::shown;

// A second list screen: its filter button and label carry the same names as the jobs log's.
class ListScreen : public QWidget
{
public:
    ListScreen(const QString &name, data::Dataset *ds)
    {
        setObjectName(name);
        auto *top = new QWidget(this);
        top->setObjectName(QStringLiteral("PanelTop"));
        ButtonFilter = new QPushButton(QStringLiteral("Filter"), top);
        ButtonFilter->setObjectName(QStringLiteral("ButtonFilter"));
        LabelFilterF = new QLabel(QStringLiteral("No filtering..."), top);
        LabelFilterF->setObjectName(QStringLiteral("LabelFilterF"));
        auto *tl = new QVBoxLayout(top);
        tl->addWidget(ButtonFilter);
        tl->addWidget(LabelFilterF);
        Grid1 = new QTableView(this);
        LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(ds, this);
        Grid1->setModel(LinkGridToDataSourceBindSourceDB1);
        auto *lay = new QVBoxLayout(this);
        lay->addWidget(top);
        lay->addWidget(Grid1);
        QObject::connect(ButtonFilter, &QPushButton::clicked, this, ui::guarded([this] { ButtonFilterClick(); }));
    }
    void ButtonFilterClick()
    {
        showFilterDialog(QStringLiteral("Filtru - Lista"), ButtonFilter, LinkGridToDataSourceBindSourceDB1, LabelFilterF);
    }

    QPushButton *ButtonFilter;
    QLabel *LabelFilterF;
    QTableView *Grid1;
    data::DatasetModel *LinkGridToDataSourceBindSourceDB1;
};

// What a user's keyboard does to a line edit.
inline void typeText(QLineEdit *edit, const QString &text)
{
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
}

inline void backspace(QLineEdit *edit, int times)
{
    edit->end(false);
    for (int i = 0; i < times; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(edit, &press);
    }
}

// The user picks a column from the list (by name).
inline void chooseColumn(TmFilterDs *dlg, const QString &name)
{
    const int i = dlg->ComboBoxFilter->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    dlg->ComboBoxFilter->setCurrentIndex(i);
}

// The user clicks into another window: the dialog loses activation.
inline void activate(QWidget *w)
{
    w->show();
    w->activateWindow();
    QApplication::processEvents();
}

} // namespace filttest
