#include "forms/DocEditorBase.h"

#include "forms/FormKit.h"
#include "database/u_dmCon.h"
#include "screens/app/u_mMonedaCauta.h"
#include "screens/app/u_mParteneriCauta.h"
#include "screens/app/u_wComisionarCauta.h"
#include "screens/app/u_wLocalitateJudetTara.h"
#include "screens/app/u_wMagazieCauta.h"
#include "screens/app/u_wModLivrareMarfaCauta.h"
#include "screens/app/u_wTipDocFel.h"
#include "screens/app/u_wTransportatorCauta.h"

#include "platform/data/FieldLink.h"
#include "platform/ui/Bindings.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

const QString DocEditorForm::msgComitSauCancel = QStringLiteral("Apasati tasta comit sau cancel!");

namespace {

const QString kLei = QStringLiteral("Lei");

// The text of a column of a picker's current row.
QString pickerValue(data::Dataset *ds, const char *column)
{
    return ds->fieldByName(QString::fromLatin1(column)).asString();
}

} // namespace

// ==================================================================== DocEditorForm

DocEditorForm::DocEditorForm(const char *objectName, const QString &caption, data::Dataset *dataset, QWidget *parent)
    : QWidget(parent, Qt::Window), m_dataset(dataset)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);

    LabelTitlu = new QLabel(caption, this);
    LabelTitlu->setObjectName(QStringLiteral("LabelTitlu"));
    QFont f = LabelTitlu->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    LabelTitlu->setFont(f);

    BindNavigator1 = new ui::Navigator(dataset, this);
    BindNavigator1->setObjectName(QStringLiteral("BindNavigator1"));

    // fields changed only through their buttons look different from those the user types into
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: #f3f3f3; color: #202020; }"));
}

void DocEditorForm::FormClose()
{
    if (m_dataset && m_dataset->isEditing())
        throw ui::UserError(msgComitSauCancel);
}

void DocEditorForm::closeEvent(QCloseEvent *event)
{
    // what is still being typed belongs to the row: it puts the row into edit state and so
    // keeps the form open instead of being dropped
    if (m_dataset)
        data::FieldLink::commitPending(m_dataset);
    if (ui::runGuarded([this] { FormClose(); }))
        event->accept(); // a top-level form is only hidden
    else
        event->ignore();
}

QLineEdit *DocEditorForm::newEdit(const char *name, const char *field, bool readOnly)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    m_links.insert(e, data::link(e, m_dataset, QString::fromLatin1(field), readOnly));
    return e;
}

ui::DateEdit *DocEditorForm::newDate(const char *name, const char *field, bool readOnly)
{
    auto *d = new ui::DateEdit(this);
    d->setObjectName(QString::fromLatin1(name));
    m_links.insert(d, ui::link(d, m_dataset, QString::fromLatin1(field), readOnly));
    return d;
}

QAction *DocEditorForm::addLookup(QLineEdit *edit, const char *name, std::function<void()> handler)
{
    return picker::addLookup(edit, name, std::move(handler));
}

QAction *DocEditorForm::addClear(QLineEdit *edit, const char *name, std::function<void()> handler)
{
    auto *a = new QAction(style()->standardIcon(QStyle::SP_LineEditClearButton), QStringLiteral("Clear"), edit);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(QStringLiteral("Sterge"));
    edit->addAction(a, QLineEdit::TrailingPosition);
    connect(a, &QAction::triggered, this, [this, edit, h = std::move(handler)] {
        if (!ui::runGuarded(h))
            return;
        if (data::FieldLink *l = linkOf(edit))
            l->clearField(); // does nothing when the dataset refuses the edit
        else
            edit->clear();
    });
    return a;
}

QToolButton *DocEditorForm::newDateClear(const char *name, std::function<void()> handler)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    b->setToolTip(QStringLiteral("Sterge data"));
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, ui::guarded(std::move(handler)));
    return b;
}

QWidget *DocEditorForm::datePad()
{
    auto *pad = new QWidget(this);
    QToolButton probe;
    probe.setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    probe.setAutoRaise(true);
    pad->setFixedSize(probe.sizeHint());
    return pad;
}

QGroupBox *DocEditorForm::newGroup(const QString &title, QGridLayout **grid)
{
    auto *g = new QGroupBox(title, this);
    auto *lay = new QGridLayout(g);
    lay->setHorizontalSpacing(8);
    lay->setVerticalSpacing(4);
    lay->setColumnStretch(1, 1);
    lay->setColumnStretch(3, 1);
    *grid = lay;
    return g;
}

void DocEditorForm::addRow(QGridLayout *grid, int row, int col, const QString &caption, QWidget *control,
                           QWidget *extra)
{
    QWidget *cell = control;
    if (extra) {
        cell = new QWidget(control->parentWidget());
        auto *h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        h->addWidget(control, 1);
        h->addWidget(extra);
    }
    auto *label = new QLabel(caption, control->parentWidget());
    label->setBuddy(control);
    if (col < 0) { // the whole width
        grid->addWidget(label, row, 0);
        grid->addWidget(cell, row, 1, 1, 3);
    } else {
        grid->addWidget(label, row, col * 2);
        grid->addWidget(cell, row, col * 2 + 1);
    }
}

void DocEditorForm::lookup(QDialog *picker, const std::function<void()> &onOk)
{
    ui::showModal(picker, [&onOk](int result) {
        if (result == ui::mrOk)
            onOk();
    });
}

void DocEditorForm::pickInto(QDialog *picker, const std::function<QString()> &value, const QString &field,
                             QLineEdit *display)
{
    lookup(picker, [this, value, field, display] {
        const QString v = value();
        startEdit();
        setField(field, v);
        if (display)
            display->setText(v);
    });
}

void DocEditorForm::startEdit()
{
    if (!m_dataset->isEditing())
        m_dataset->edit();
}

void DocEditorForm::setField(const QString &field, const QVariant &value)
{
    m_dataset->fieldByName(field).setValue(value);
}

QVariant DocEditorForm::fieldValue(const QString &field) const
{
    if (!m_dataset->active() || m_dataset->isEmpty())
        return {};
    return m_dataset->fieldByName(field).value();
}

void DocEditorForm::clearDate(ui::DateEdit *edit, const QString &field)
{
    edit->setFocus();
    startEdit();
    setField(field, QVariant());
    edit->clear();
}

void DocEditorForm::pickPartner(QLineEdit *display)
{
    lookup(mParteneriCauta, [this, display] {
        startEdit();
        setField(QStringLiteral("partener"), dmCon->SelPartener);
        setField(QStringLiteral("partener_punct_lucru"), dmCon->SelPartenerPL);
        setField(QStringLiteral("moneda"),
                 dmCon->SelPartenerMonedaDefault.isEmpty() ? kLei : dmCon->SelPartenerMonedaDefault);
        setField(QStringLiteral("curs"), QVariant());
        display->setText(dmCon->SelPartener);
    });
}

void DocEditorForm::pickMoneda(QLineEdit *editMoneda, QLineEdit *editCurs)
{
    mMonedaCauta->pMoneda = editMoneda->text();
    lookup(mMonedaCauta, [this, editMoneda, editCurs] {
        const QString moneda = mMonedaCauta->selectedMoneda();
        if (moneda.isEmpty())
            return; // no currency chosen: nothing to write
        startEdit();
        setField(QStringLiteral("moneda"), moneda);
        setField(QStringLiteral("curs"), QVariant());
        editMoneda->setText(moneda);
        editCurs->setText(QString());
    });
}

QHBoxLayout *DocEditorForm::newTitleBar()
{
    auto *top = new QHBoxLayout;
    top->addWidget(LabelTitlu);
    top->addSpacing(16);
    top->addWidget(BindNavigator1);
    top->addStretch(1);
    return top;
}

// ==================================================================== DocHeaderEditor

DocHeaderEditor::DocHeaderEditor(const char *objectName, const QString &caption, data::Dataset *dataset,
                                 QWidget *parent)
    : DocEditorForm(objectName, caption, dataset, parent)
{
    EditDataDoc = newEdit("EditDataDoc", "data_doc", true);
    EditNrDoc = newEdit("EditNrDoc", "nr_doc");
    EditPartener = newEdit("EditPartener", "partener", true);
    EditPlPartener = newEdit("EditPlPartener", "partener_punct_lucru", true);
    EditMagazie = newEdit("EditMagazie", "magazie_sursa", true);
    EditObs = newEdit("EditObs", "obs_txt");
    EditMoneda = newEdit("EditMoneda", "moneda");
    EditCurs = newEdit("EditCurs", "curs");
    EditComisionar = newEdit("EditComisionar", "comisionar", true);

    EditJudet = newEdit("EditJudet", "adr_livrare_judet");
    EditCodIsoJudet = newEdit("EditCodIsoJudet", "adr_livrare_cod_iso_judet");
    EditCodIsoTara = newEdit("EditCodIsoTara", "adr_livrare_cod_iso_tara");
    EditLocalitate = newEdit("EditLocalitate", "adr_livrare_localitate");
    EditAdrLivrare = newEdit("EditAdrLivrare", "adr_livrare_adresa");
    EditCodPostal = newEdit("EditCodPostal", "adr_livrare_cod_postal");
    EditPersoanaContact = newEdit("EditPersoanaContact", "adr_livrare_persoana_contact");
    EditTelefonPersoanaContact = newEdit("EditTelefonPersoanaContact", "adr_livrare_persoana_contact_telefon");

    EditTransportator = newEdit("EditTransportator", "transport");
    EditModLivrMarfa = newEdit("EditModLivrMarfa", "mod_livrare_marfa");

    EllipsesEditButtonPartener =
        addLookup(EditPartener, "EllipsesEditButtonPartener", [this] { EllipsesEditButtonPartenerClick(); });
    EllipsesEditButtonMagazie =
        addLookup(EditMagazie, "EllipsesEditButtonMagazie", [this] { EllipsesEditButtonMagazieClick(); });
    ClearEditButtonMagazie = addClear(EditMagazie, "ClearEditButtonMagazie", [this] { ClearEditButtonMagazieClick(); });
    ClearEditButtonPlPartener =
        addClear(EditPlPartener, "ClearEditButtonPlPartener", [this] { ClearEditButtonPlPartenerClick(); });
    EllipsesEditButtonComisionar =
        addLookup(EditComisionar, "EllipsesEditButtonComisionar", [this] { EllipsesEditButtonComisionarClick(); });
    ClearEditButtonComisionar =
        addClear(EditComisionar, "ClearEditButtonComisionar", [this] { ClearEditButtonComisionarClick(); });
    EllipsesEditButtonMoneda =
        addLookup(EditMoneda, "EllipsesEditButtonMoneda", [this] { EllipsesEditButtonMonedaClick(); });
    EllipsesEditButtonJudet = addLookup(EditJudet, "EllipsesEditButtonJudet", [this] { EllipsesEditButtonJudetClick(); });
    EllipsesEditButtonLocalitate =
        addLookup(EditLocalitate, "EllipsesEditButtonLocalitate", [this] { EllipsesEditButtonLocalitateClick(); });
    EllipsesEditButtonTransportator = addLookup(EditTransportator, "EllipsesEditButtonTransportator",
                                                [this] { EllipsesEditButtonTransportatorClick(); });
    ClearEditButtonTransportator =
        addClear(EditTransportator, "ClearEditButtonTransportator", [this] { ClearEditButtonTransportatorClick(); });
    EllipsesEditButtonModLivrMarfa = addLookup(EditModLivrMarfa, "EllipsesEditButtonModLivrMarfa",
                                               [this] { EllipsesEditButtonModLivrMarfaClick(); });
    ClearEditButtonModLivrMarfa =
        addClear(EditModLivrMarfa, "ClearEditButtonModLivrMarfa", [this] { ClearEditButtonModLivrMarfaClick(); });
}

void DocHeaderEditor::EllipsesEditButtonPartenerClick()
{
    pickPartner(EditPartener);
}

void DocHeaderEditor::EllipsesEditButtonMagazieClick()
{
    pickInto(wMagazieCauta, [] { return dmCon->SelMagazie; }, QStringLiteral("magazie_sursa"), EditMagazie);
}

void DocHeaderEditor::localityLookup()
{
    lookup(wLocalitateJudetTara, [this] {
        data::Dataset *ds = wLocalitateJudetTara->dsLocalitateJudetTara;
        const QString judet = ds->fieldByName(QStringLiteral("judet")).asString();
        const QString localitate = ds->fieldByName(QStringLiteral("localitate")).asString();
        const QVariant codJudet = ds->fieldByName(QStringLiteral("cod_judet")).value();
        startEdit();
        setField(QStringLiteral("adr_livrare_judet"), judet);
        setField(QStringLiteral("adr_livrare_localitate"), localitate);
        setField(QStringLiteral("adr_livrare_cod_iso_judet"), codJudet);
        EditJudet->setText(judet);
        EditLocalitate->setText(localitate);
        EditCodIsoJudet->setText(codJudet.toString());
    });
}

void DocHeaderEditor::EllipsesEditButtonJudetClick() { localityLookup(); }

void DocHeaderEditor::EllipsesEditButtonLocalitateClick() { localityLookup(); }

void DocHeaderEditor::EllipsesEditButtonComisionarClick()
{
    pickInto(wComisionarCauta, [] { return pickerValue(wComisionarCauta->dsComisionar, "emitent"); },
             QStringLiteral("comisionar"), EditComisionar);
}

void DocHeaderEditor::EllipsesEditButtonMonedaClick()
{
    pickMoneda(EditMoneda, EditCurs);
}

void DocHeaderEditor::EllipsesEditButtonTransportatorClick()
{
    pickInto(wTransportatorCauta, [] { return pickerValue(wTransportatorCauta->dsDiscountAlteTransp, "transport"); },
             QStringLiteral("transport"), EditTransportator);
}

void DocHeaderEditor::EllipsesEditButtonModLivrMarfaClick()
{
    pickInto(wModLivrareMarfaCauta,
             [] { return pickerValue(wModLivrareMarfaCauta->dsModLivrMarfa, "mod_livrare_marfa"); },
             QStringLiteral("mod_livrare_marfa"), EditModLivrMarfa);
}

void DocHeaderEditor::tipDocFelLookup(QLineEdit *edit)
{
    wTipDocFel->paramTipDoc = fieldValue(QStringLiteral("tip_doc")).toString();
    pickInto(wTipDocFel, [] { return pickerValue(wTipDocFel->dsTipDocFel, "tip_doc_fel"); },
             QStringLiteral("tip_doc_fel"), edit);
}

void DocHeaderEditor::ClearEditButtonMagazieClick() { EditMagazie->setFocus(); }
void DocHeaderEditor::ClearEditButtonPlPartenerClick() { EditPlPartener->setFocus(); }
void DocHeaderEditor::ClearEditButtonComisionarClick() { EditComisionar->setFocus(); }
void DocHeaderEditor::ClearEditButtonTransportatorClick() { EditTransportator->setFocus(); }
void DocHeaderEditor::ClearEditButtonModLivrMarfaClick() { EditModLivrMarfa->setFocus(); }

QGroupBox *DocHeaderEditor::documentGroup(const QList<QPair<QString, QWidget *>> &extra)
{
    QGridLayout *g = nullptr;
    QGroupBox *box = newGroup(QStringLiteral("Document"), &g);
    addRow(g, 0, 0, QStringLiteral("Data doc"), EditDataDoc);
    addRow(g, 0, 1, QStringLiteral("Nr doc"), EditNrDoc);
    addRow(g, 1, -1, QStringLiteral("Partener"), EditPartener);
    addRow(g, 2, -1, QStringLiteral("Punct lucru"), EditPlPartener);
    addRow(g, 3, 0, QStringLiteral("Magazie"), EditMagazie);
    int cell = 7; // row 3, second column
    for (const auto &[caption, control] : extra) {
        addRow(g, cell / 2, cell % 2, caption, control);
        ++cell;
    }
    const int row = (cell + 1) / 2;
    addRow(g, row, 0, QStringLiteral("Moneda"), EditMoneda);
    addRow(g, row, 1, QStringLiteral("Curs"), EditCurs);
    addRow(g, row + 1, -1, QStringLiteral("Comisionar"), EditComisionar);
    addRow(g, row + 2, -1, QStringLiteral("Observatii"), EditObs);
    return box;
}

QGroupBox *DocHeaderEditor::datesGroup(const QList<DateCell> &dates)
{
    QGridLayout *g = nullptr;
    QGroupBox *box = newGroup(QStringLiteral("Date"), &g);
    for (int i = 0; i < dates.size(); ++i) {
        const DateCell &d = dates[i];
        addRow(g, i / 2, i % 2, d.caption, d.edit, d.clear ? d.clear : datePad());
    }
    return box;
}

QGroupBox *DocHeaderEditor::addressGroup()
{
    QGridLayout *g = nullptr;
    QGroupBox *box = newGroup(QStringLiteral("Adresa de livrare"), &g);
    box->setObjectName(QStringLiteral("GroupBoxAdresaLivrare"));
    addRow(g, 0, 0, QStringLiteral("Judet"), EditJudet);
    addRow(g, 0, 1, QStringLiteral("Cod judet"), EditCodIsoJudet);
    addRow(g, 1, 0, QStringLiteral("Localitate"), EditLocalitate);
    addRow(g, 1, 1, QStringLiteral("Cod tara"), EditCodIsoTara);
    addRow(g, 2, -1, QStringLiteral("Adresa"), EditAdrLivrare);
    addRow(g, 3, 0, QStringLiteral("Cod postal"), EditCodPostal);
    addRow(g, 4, 0, QStringLiteral("Persoana contact"), EditPersoanaContact);
    addRow(g, 4, 1, QStringLiteral("Telefon"), EditTelefonPersoanaContact);
    return box;
}

QGroupBox *DocHeaderEditor::transportGroup()
{
    QGridLayout *g = nullptr;
    QGroupBox *box = newGroup(QStringLiteral("Transport"), &g);
    box->setObjectName(QStringLiteral("GroupBoxTransport"));
    addRow(g, 0, -1, QStringLiteral("Transportator"), EditTransportator);
    addRow(g, 1, -1, QStringLiteral("Mod livrare marfa"), EditModLivrMarfa);
    return box;
}

void DocHeaderEditor::arrange(QWidget *documentGroup, QWidget *datesGroup, QWidget *leftExtra, QWidget *rightExtra)
{
    QHBoxLayout *top = newTitleBar();

    auto *left = new QVBoxLayout;
    left->addWidget(documentGroup);
    if (leftExtra)
        left->addWidget(leftExtra);
    left->addWidget(transportGroup());
    left->addStretch(1);

    auto *right = new QVBoxLayout;
    right->addWidget(datesGroup);
    right->addWidget(addressGroup());
    if (rightExtra)
        right->addWidget(rightExtra);
    right->addStretch(1);

    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(body, 1);
    resize(1060, sizeHint().height());
}

// ==================================================================== DocLineEditor

DocLineEditor::DocLineEditor(const char *objectName, const QString &caption, data::Dataset *dataset, bool umEditable,
                             QWidget *parent)
    : DocEditorForm(objectName, caption, dataset, parent)
{
    EditDataDoc = newEdit("EditDataDoc", "data_doc", true);
    EditTipDoc = newEdit("EditTipDoc", "tip_doc", true);
    EditNrDoc = newEdit("EditNrDoc", "nr_doc", true);
    EditScv = newEdit("EditScv", "scv");
    EditArticol = newEdit("EditArticol", "articol", true);
    EditCant = newEdit("EditCant", "cant");
    EditPret = newEdit("EditPret", "pret");
    EditUM = newEdit("EditUM", "um", !umEditable);
    EditProcTVA = newEdit("EditProcTVA", "proc_tva");
    EditCodArt = newEdit("EditCodArt", "cod_art", true);
}

void DocLineEditor::arrange(const QList<QPair<QString, QWidget *>> &extra)
{
    QHBoxLayout *top = newTitleBar();

    QGridLayout *g = nullptr;
    QGroupBox *doc = newGroup(QStringLiteral("Document"), &g);
    addRow(g, 0, 0, QStringLiteral("Data doc"), EditDataDoc);
    addRow(g, 0, 1, QStringLiteral("Tip doc"), EditTipDoc);
    addRow(g, 1, 0, QStringLiteral("Nr doc"), EditNrDoc);
    addRow(g, 1, 1, QStringLiteral("Scv"), EditScv);

    QGridLayout *p = nullptr;
    QGroupBox *line = newGroup(QStringLiteral("Pozitie"), &p);
    addRow(p, 0, -1, QStringLiteral("Articol"), EditArticol);
    addRow(p, 1, 0, QStringLiteral("Cod articol"), EditCodArt);
    addRow(p, 1, 1, QStringLiteral("UM"), EditUM);
    addRow(p, 2, 0, QStringLiteral("Cantitate"), EditCant);
    addRow(p, 2, 1, QStringLiteral("Pret"), EditPret);
    addRow(p, 3, 0, QStringLiteral("% TVA"), EditProcTVA);
    int row = 4;
    for (const auto &[caption, control] : extra)
        addRow(p, row++, -1, caption, control);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(doc);
    lay->addWidget(line);
    lay->addStretch(1);
    resize(640, sizeHint().height());
}
