/*
 * Builds the shared Crosspoint dispatch checklist dialog. The constructor creates the title and
 * the three header labels. Subclasses then add their boxes and notes through newCheckBox and
 * newNote, and call layOut once to create OK/Cancel and arrange everything. ShowModal fills the
 * header from the params just before showing, so the params must be set before it is called.
 */
#include "screens/stock/CrosspointChecklist.h"

#include "platform/data/DisplayFormat.h"
#include "platform/ui/Modal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Creates a T with the given text and parent, and gives it an object name so it can be found by
// name. T needs a (text, parent) constructor, as QLabel, QCheckBox and QPushButton have.
template <class T> T *named(QWidget *parent, const char *name, const QString &text)
{
    auto *w = new T(text, parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
} // namespace

CrosspointChecklist::CrosspointChecklist(const QString &objectName, QWidget *parent) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("WMS Crosspoint"));
    LabelTitlu = named<QLabel>(this, "LabelTitlu", QStringLiteral("WMS Crosspoint. Selectati documentele ce se vor transmite"));
    LabelDataDocTipDocNrDoc = named<QLabel>(this, "LabelDataDocTipDocNrDoc", QString());
    LabelPartener = named<QLabel>(this, "LabelPartener", QString());
    LabelPartenerPL = named<QLabel>(this, "LabelPartenerPL", QString());
}

QCheckBox *CrosspointChecklist::newCheckBox(const char *name, const QString &text)
{
    return named<QCheckBox>(this, name, text);
}

QLabel *CrosspointChecklist::newNote(const char *name)
{
    return named<QLabel>(this, name, QString());
}

void CrosspointChecklist::layOut(const QList<QPair<QCheckBox *, QLabel *>> &rows)
{
    Button1 = named<QPushButton>(this, "Button1", QStringLiteral("OK"));
    Button2 = named<QPushButton>(this, "Button2", QStringLiteral("Cancel"));
    auto *grid = new QGridLayout;
    // Row i holds box i in column 0 and its note in column 1. A null note leaves column 1 of that
    // row empty.
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(rows[i].first, i, 0);
        if (rows[i].second)
            grid->addWidget(rows[i].second, i, 1);
    }
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    // Passing this makes the vertical layout the dialog's own layout. The grid and bottom layouts
    // added to it become its children.
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(LabelTitlu);
    lay->addWidget(LabelDataDocTipDocNrDoc);
    lay->addWidget(LabelPartener);
    lay->addWidget(LabelPartenerPL);
    lay->addLayout(grid);
    lay->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { ui::closeWith(this, ui::mrCancel); });
}

int CrosspointChecklist::ShowModal()
{
    FormShow();
    return ui::execModal(this);
}

void CrosspointChecklist::FormShow()
{
    // The header reads like "X nr. 12 din " followed by the date in the short date format. A
    // default, invalid paramDataDoc gives an empty date part, because QDate::toString returns an
    // empty string for invalid dates.
    LabelDataDocTipDocNrDoc->setText(paramTipDoc + QStringLiteral(" nr. ") + paramNrDoc + QStringLiteral(" din ") +
                                     paramDataDoc.toString(data::shortDateFormat()));
    LabelPartener->setText(paramPartener);
    LabelPartenerPL->setText(paramPartenerPL);
}
