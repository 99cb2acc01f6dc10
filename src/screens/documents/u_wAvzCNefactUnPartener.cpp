/*
 * Modal dialog for invoicing one partner's open AVZ_C notes. ShowModal runs FormShow, the modal
 * loop and FormClose in that order, and all three depend on dmCon->conQiv staying one session
 * throughout. FormShow opens that session and rebuilds a temporary table of the partner's notes
 * with a selectat flag. The grid edits that flag row by row, or the select buttons update every
 * row. A generate button posts any pending tick and runs one of two stored procedures with the
 * user, the invoice date, the type FactCI and the invoice number. FormClose drops the table and
 * closes the session.
 */
#include "screens/documents/u_wAvzCNefactUnPartener.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "forms/DocNumberFields.h"
#include "forms/FormKit.h"

#include "platform/ui/DateEdit.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Navigator.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TwAvzCNefactUnPartener *wAvzCNefactUnPartener = nullptr;

namespace {

// Every statement runs on conQiv, the same session that holds the temporary table.
data::Sql *newSql(QObject *parent, const char *name, const QString &sql)
{
    auto *s = new data::Sql(dmCon->conQiv, parent);
    s->setObjectName(QLatin1String(name));
    s->setSQL(sql);
    return s;
}

// Both generation procedures take the same four parameters. pnrfactc is also read back after
// execution as the number of the generated invoice.
data::StoredProc *newGenerare(QObject *parent, const QString &name)
{
    auto *p = new data::StoredProc(dmCon->conQiv, name,
                                   {QStringLiteral("pemitent"), QStringLiteral("pdatafactc"),
                                    QStringLiteral("ptipfactc"), QStringLiteral("pnrfactc")},
                                   parent);
    p->setObjectName(name);
    return p;
}

} // namespace

TwAvzCNefactUnPartener::TwAvzCNefactUnPartener(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wAvzCNefactUnPartener"));
    setWindowTitle(QStringLiteral("Avize nefacturate"));
    resize(1200, 600);

    // selectat starts as false for every note. Notes already linked to a FactCI or a FactCE are
    // left out. CREATE TABLE ... AS fails if the table already exists, so FormShow drops it first.
    PgSQLAvizeNefacturate = newSql(this, "PgSQLAvizeNefacturate", QStringLiteral(R"sql(
create temporary table temp_avize_nefacturate as
select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.partener_punct_lucru, d.val_mon, d.loc, d.data_stoc,
       d.data_listare, d.magazie_sursa, d.magazie_dest, d.comisionar, d.com_int, false as selectat
  from doc d
 where d.tip_doc = 'AVZ_C' and d.partener = :pPartener and d.tip_doc_fel = 'Urmeaza factura'
   and d.data_anulare is null
   and not exists (select 1 from doc_creare c join doc f on f.data_doc = c.data_doc and f.tip_doc = c.tip_doc
                                                   and f.nr_doc = c.nr_doc
                    where c.data_doc_sursa = d.data_doc and c.tip_doc_sursa = 'AVZ_C'
                      and c.nr_doc_sursa = d.nr_doc and f.tip_doc in ('FactCI', 'FactCE'))
 order by d.data_doc, d.nr_doc)sql"));
    // The pg_temp qualifier limits the drop to this session's temporary table, and IF EXISTS keeps
    // the first drop of a session from failing.
    PgSQLDropTableAvizeNefact = newSql(this, "PgSQLDropTableAvizeNefact",
                                       QStringLiteral("drop table if exists pg_temp.temp_avize_nefacturate"));
    // Both updates change every row of the table; neither has a WHERE clause.
    PgSQLSelect = newSql(this, "PgSQLSelect", QStringLiteral("update temp_avize_nefacturate set selectat = true"));
    PgSQLDeselect = newSql(this, "PgSQLDeselect", QStringLiteral("update temp_avize_nefacturate set selectat = false"));

    dsAvizeNefacturate = new data::Query(dmCon->conQiv, this);
    dsAvizeNefacturate->setObjectName(QStringLiteral("dsAvizeNefacturate"));
    dsAvizeNefacturate->setSQL(
        QStringLiteral("select * from temp_avize_nefacturate order by data_doc desc, nr_doc desc"));
    // Edits are written back to the temporary table, with the row found by the date, type and
    // number key. selectat is the only writable field.
    dsAvizeNefacturate->setUpdatingTable(QStringLiteral("temp_avize_nefacturate"));
    dsAvizeNefacturate->setKeyFields({QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")});
    dsAvizeNefacturate->setWritableFields({QStringLiteral("selectat")});
    dsAvizeNefacturate->setReadOnlyFields(
        {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"), QStringLiteral("partener"),
         QStringLiteral("partener_punct_lucru"), QStringLiteral("val_mon"), QStringLiteral("loc"),
         QStringLiteral("data_stoc"), QStringLiteral("data_listare"), QStringLiteral("magazie_sursa"),
         QStringLiteral("magazie_dest"), QStringLiteral("comisionar"), QStringLiteral("com_int")});

    // Both procedures are built with the same parameter list; which one runs depends only on the
    // button pressed.
    o_generare_factc_din_avzc_cumulat = newGenerare(this, QStringLiteral("o_generare_factc_din_avzc_cumulat"));
    o_generare_factc_din_avzc_necumulat = newGenerare(this, QStringLiteral("o_generare_factc_din_avzc_necumulat"));

    LabelTitlu = forms::newTitle(this);
    docfields::newDateAndNumber(this, DateEdit1, EditNrDoc);
    ButtonSelectatiTot = new QPushButton(QStringLiteral("Selectati tot"), this);
    ButtonSelectatiTot->setObjectName(QStringLiteral("ButtonSelectatiTot"));
    ButtonDeselectati = new QPushButton(QStringLiteral("Deselectati"), this);
    ButtonDeselectati->setObjectName(QStringLiteral("ButtonDeselectati"));
    ButtonGenCumulat = new QPushButton(QStringLiteral("Generare factura din avize cumulat"), this);
    ButtonGenCumulat->setObjectName(QStringLiteral("ButtonGenCumulat"));
    ButtonGenNecumulat = new QPushButton(QStringLiteral("Generare factura din avize necumulat"), this);
    ButtonGenNecumulat->setObjectName(QStringLiteral("ButtonGenNecumulat"));

    BindNavigator1 = new ui::Navigator(dsAvizeNefacturate, this);
    BindNavigator1->setObjectName(QStringLiteral("BindNavigator1"));
    BindNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                       ui::Navigator::Last, ui::Navigator::Edit, ui::Navigator::Post,
                                       ui::Navigator::Cancel, ui::Navigator::Refresh});
    Grid1 = new ui::Grid(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsAvizeNefacturate, this);
    // selectat is the only column left editable. Partner is not shown because every row belongs to
    // pPartener.
    LinkGridToDataSourceBindSourceDB1->setColumns({
        {QStringLiteral("selectat"), {}, {}, false, 60},
        {QStringLiteral("data_doc"), {}, {}, true, 90},
        {QStringLiteral("tip_doc"), {}, {}, true, 90},
        {QStringLiteral("nr_doc"), {}, {}, true, 90},
        {QStringLiteral("partener_punct_lucru"), {}, {}, true, 100},
        {QStringLiteral("val_mon"), {}, {}, true, 90},
        {QStringLiteral("data_stoc"), {}, {}, true, 90},
        {QStringLiteral("data_listare"), {}, {}, true, 90},
        {QStringLiteral("magazie_sursa"), {}, {}, true, 90},
        {QStringLiteral("magazie_dest"), {}, {}, true, 90},
        {QStringLiteral("comisionar"), {}, {}, true, 100},
        {QStringLiteral("com_int"), {}, {}, true, 90},
        {QStringLiteral("loc"), {}, {}, true, 90},
    });
    Grid1->setDatasetModel(LinkGridToDataSourceBindSourceDB1);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Data factura"), DateEdit1);
    form->addRow(QStringLiteral("Nr factura"), EditNrDoc);
    auto *top = new QHBoxLayout;
    top->addLayout(form);
    top->addStretch(1);
    top->addWidget(ButtonSelectatiTot);
    top->addWidget(ButtonDeselectati);
    top->addWidget(BindNavigator1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ButtonGenCumulat);
    bottom->addWidget(ButtonGenNecumulat);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(LabelTitlu);
    lay->addLayout(top);
    lay->addWidget(Grid1, 1);
    lay->addLayout(bottom);

    connect(ButtonSelectatiTot, &QPushButton::clicked, this, ui::guarded([this] { ButtonSelectatiTotClick(); }));
    connect(ButtonDeselectati, &QPushButton::clicked, this, ui::guarded([this] { ButtonDeselectatiClick(); }));
    // Unlike the select buttons, the generate handlers run through ui::acceptWith with ui::mrOk as
    // the dialog result.
    connect(ButtonGenCumulat, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [this] { ButtonGenCumulatClick(); }, ui::mrOk); });
    connect(ButtonGenNecumulat, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [this] { ButtonGenNecumulatClick(); }, ui::mrOk); });
}

void TwAvzCNefactUnPartener::ShowModal()
{
    // If preparing the dialog fails, FormClose still drops the table and closes the session before
    // the error goes on to the caller.
    try {
        FormShow();
    } catch (...) {
        FormClose(); // no session outlives a dialog that never opened
        throw;
    }
    // Blocks until the dialog closes, then ends the session the same way as on failure.
    ui::execModal(this);
    FormClose();
}

void TwAvzCNefactUnPartener::FormShow()
{
    // one session while the dialog is open: the temporary table and the invoicing calls share it
    dmCon->conQiv->open();
    // The dataset reads from the temporary table, so it is closed before the table is dropped and
    // reopened only after it is created again.
    dsAvizeNefacturate->close();
    PgSQLDropTableAvizeNefact->execute();
    // The partner is bound as a parameter rather than spliced into the SQL text.
    PgSQLAvizeNefacturate->setParam(QStringLiteral("pPartener"), pPartener);
    PgSQLAvizeNefacturate->execute();
    dsAvizeNefacturate->open();

    // Each opening starts with today's date and an empty invoice number.
    DateEdit1->setDate(QDate::currentDate());
    LabelTitlu->setText(QStringLiteral("Avize nefacturate la partenerul ") + pPartener);
    EditNrDoc->clear();

    // When the clients module is loaded and its AVZ_C list has a current row, the cursor moves to
    // that same note, matched by date, type and number. If the note is not in this list, the
    // cursor goes to the first row. Otherwise the position is left as the dataset opened it.
    data::Query *avz = dmQiv_cl ? dmQiv_cl->dsDocClientiAvzC : nullptr;
    if (avz && avz->active() && !avz->isEmpty()) {
        if (!dsAvizeNefacturate->locate({QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")},
                                        {avz->fieldByName(QStringLiteral("data_doc")).asDate(),
                                         avz->fieldByName(QStringLiteral("tip_doc")).asString(),
                                         avz->fieldByName(QStringLiteral("nr_doc")).asString()}))
            dsAvizeNefacturate->first();
    }
}

void TwAvzCNefactUnPartener::FormClose()
{
    // A pending tick is cancelled rather than posted, and this is done before its table is
    // dropped.
    if (dsAvizeNefacturate->isEditing())
        dsAvizeNefacturate->cancel();
    // dropped at once rather than left to the server's end of the session, which may come later
    if (dmCon->conQiv->connected()) {
        try {
            PgSQLDropTableAvizeNefact->execute();
        } catch (const std::exception &) {
            // a lost session took its table with it
        }
    }
    // ends the session; other screens reconnect on demand
    dmCon->conQiv->close();
}

void TwAvzCNefactUnPartener::ButtonSelectatiTotClick()
{
    // The update runs behind the dataset, so the dataset is refreshed and the model reloaded
    // before the grid shows the new ticks.
    PgSQLSelect->execute();
    dsAvizeNefacturate->refresh();
    LinkGridToDataSourceBindSourceDB1->reload();
}

void TwAvzCNefactUnPartener::ButtonDeselectatiClick()
{
    PgSQLDeselect->execute();
    dsAvizeNefacturate->refresh();
    LinkGridToDataSourceBindSourceDB1->reload();
}

void TwAvzCNefactUnPartener::genereaza(data::StoredProc *proc)
{
    // Posts a tick still being edited, so the stored procedure, running on the same session, sees
    // it in the table.
    if (dsAvizeNefacturate->isEditing())
        dsAvizeNefacturate->post();
    proc->setParam(QStringLiteral("pemitent"), dmCon->glUser);
    // The invoice date passes through ui::dateOrNull before it becomes the procedure's date
    // parameter.
    proc->setParam(QStringLiteral("pdatafactc"), ui::dateOrNull(DateEdit1->readDate()));
    proc->setParam(QStringLiteral("ptipfactc"), QStringLiteral("FactCI"));
    // A null number text is sent as an empty string; for example, an editor that was only cleared
    // passes "" rather than null.
    proc->setParam(QStringLiteral("pnrfactc"), EditNrDoc->text().isNull() ? QStringLiteral("") : EditNrDoc->text());
    proc->execute();
    // The reported number comes from the procedure's pnrfactc output, not from the editor.
    ui::showMessage(QStringLiteral("S-a generat factura nr = ") + proc->outputByName(QStringLiteral("pnrfactc")).toString());
}

void TwAvzCNefactUnPartener::ButtonGenCumulatClick()
{
    genereaza(o_generare_factc_din_avzc_cumulat);
}

void TwAvzCNefactUnPartener::ButtonGenNecumulatClick()
{
    genereaza(o_generare_factc_din_avzc_necumulat);
}
