/*
 * Shared base of the document header editors: the constructor makes line editors tied to columns
 * of the edited dataset and hangs lookup and clear actions on some of them. The click handlers
 * either pass a picker, a column and an editor to the inherited pickInto, or write a picked row
 * into several address fields at once. The group builders place those editors in captioned grids.
 * A subclass builds its document and date groups, with its own extra controls, and passes them to
 * arrange, which adds the address and transport groups and lays out the whole form.
 */
#include "screens/documents/DocHeaderEditor.h"

#include "database/u_dmCon.h"
#include "screens/app/u_mMonedaCauta.h"
#include "screens/app/u_mParteneriCauta.h"
#include "screens/app/u_wComisionarCauta.h"
#include "screens/app/u_wLocalitateJudetTara.h"
#include "screens/app/u_wMagazieCauta.h"
#include "screens/app/u_wModLivrareMarfaCauta.h"
#include "screens/app/u_wTipDocFel.h"
#include "screens/app/u_wTransportatorCauta.h"
#include "platform/ui/WhenPolished.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The text of a column of a picker's current row.
QString pickerValue(data::Dataset *ds, const char *column)
{
    return ds->fieldByName(QString::fromLatin1(column)).asString();
}

} // namespace

DocHeaderEditor::DocHeaderEditor(const char *objectName, const QString &caption, data::Dataset *dataset,
                                 QWidget *parent)
    : DocEditorForm(objectName, caption, dataset, parent)
{
    // Each editor is named after its member and tied to one dataset column; the pickers and
    // setField calls below write to these same column names.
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

    // Lookup actions go on editors filled from a picker and clear actions on editors whose value
    // may be removed. Partner and currency get no clear action, the work point gets no lookup, and
    // county and locality both get a lookup that runs the same code.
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
    pickPartner(this, EditPartener);
}

void DocHeaderEditor::EllipsesEditButtonMagazieClick()
{
    // The lambda reads dmCon->SelMagazie only when pickInto invokes it, not when this handler
    // runs.
    pickInto(wMagazieCauta, [] { return dmCon->SelMagazie; }, QStringLiteral("magazie_sursa"), EditMagazie);
}

void DocHeaderEditor::localityLookup()
{
    // County and locality share this lookup because one picked row sets county, locality and
    // county code together; the country code is left as it was.
    lookup(wLocalitateJudetTara, [this] {
        data::Dataset *ds = wLocalitateJudetTara->dsLocalitateJudetTara;
        const QString judet = ds->fieldByName(QStringLiteral("judet")).asString();
        const QString localitate = ds->fieldByName(QStringLiteral("localitate")).asString();
        // The county code stays a QVariant for setField, so the field gets the raw value; only the
        // editor gets its string form.
        const QVariant codJudet = ds->fieldByName(QStringLiteral("cod_judet")).value();
        // startEdit comes before any setField, and the three editors are then set by hand to the
        // values just written.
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
    // The captureless lambdas reach the picker through its global instance and read its current
    // row at call time.
    pickInto(wComisionarCauta, [] { return pickerValue(wComisionarCauta->dsComisionar, "emitent"); },
             QStringLiteral("comisionar"), EditComisionar);
}

void DocHeaderEditor::EllipsesEditButtonMonedaClick()
{
    // The currency picker also gets the rate editor that sits beside the currency.
    pickMoneda(this, EditMoneda, EditCurs);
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
    // paramTipDoc is set before the picker opens, so the picker lists only the variants of the
    // current row's tip_doc. A null tip_doc becomes an empty string through toString.
    wTipDocFel->paramTipDoc = fieldValue(QStringLiteral("tip_doc")).toString();
    pickInto(wTipDocFel, [] { return pickerValue(wTipDocFel->dsTipDocFel, "tip_doc_fel"); },
             QStringLiteral("tip_doc_fel"), edit);
}

// The clear handlers only return focus to their editors; none of them writes a field.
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
    // Cells are counted two to a row, so cell n sits at row n / 2, column n % 2. The warehouse
    // fills cell 6, and extras start at 7 (row 3, column 1). With three extras they land at (3,1),
    // (4,0) and (4,1).
    int cell = 7; // row 3, second column
    for (const auto &[caption, control] : extra) {
        addRow(g, cell / 2, cell % 2, caption, control);
        ++cell;
    }
    // Rounds the next free cell up to a whole row, so currency and rate never share a half-filled
    // row. With no extras, cell is 7 and row is 4. With two extras, cell is 9 and row is 5,
    // leaving (4,1) empty. With three extras, cell is 10 and row is 5.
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
    // Dates fill two to a row in the order given: three dates go to (0,0), (0,1) and (1,0). A date
    // without a clear button gets a datePad in its place, so its editor lines up with those that
    // have one.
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
    // County and its code share the first row, and locality and the country code share the second.
    // Postal code has its row to itself; contact person and phone share the last.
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
    // Transporter and delivery mode take whole rows (column -1), like partner and remarks in the
    // document group.
    addRow(g, 0, -1, QStringLiteral("Transportator"), EditTransportator);
    addRow(g, 1, -1, QStringLiteral("Mod livrare marfa"), EditModLivrMarfa);
    return box;
}

void DocHeaderEditor::arrange(QWidget *documentGroup, QWidget *datesGroup, QWidget *leftExtra, QWidget *rightExtra)
{
    // newTitleBar supplies the top strip; everything else goes into the two columns below it.
    QHBoxLayout *top = newTitleBar();

    auto *left = new QVBoxLayout;
    left->addWidget(documentGroup);
    if (leftExtra)
        left->addWidget(leftExtra);
    // The transport and address groups are made here rather than by the caller, so every call of
    // arrange builds new group boxes around the same editors.
    left->addWidget(transportGroup());
    // The trailing stretch pushes the groups to the top of each column instead of spreading them
    // over its height.
    left->addStretch(1);

    auto *right = new QVBoxLayout;
    right->addWidget(datesGroup);
    right->addWidget(addressGroup());
    if (rightExtra)
        right->addWidget(rightExtra);
    right->addStretch(1);

    auto *body = new QHBoxLayout;
    // Equal stretch factors of 1 give both columns half of the width.
    body->addLayout(left, 1);
    body->addLayout(right, 1);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    // Only the body takes the spare height; the title bar keeps its natural size.
    lay->addLayout(body, 1);
    ui::sizeWhenPolished(this, 1060);
}
