/*
 * Compares each line price of one document with the price that o_afla_pret_articol gives for the
 * article and the document's partner. It can then overwrite the ticked lines' pret with that
 * price. The caller sets pDataDoc, pTipDoc and pNrDoc, then calls ShowModal. FormShow refuses
 * other document types, opens or refreshes the query, and disables the button for documents that
 * are empty or not in Lei. A tick on selectat is checked in the grid by VerificaPretModel and at
 * every post by beforePost. ButtonModificaClick walks all rows and posts the price into each
 * ticked one.
 */
#include "screens/documents/u_wDocVerificaPret.h"

#include "database/u_dmCon.h"

#include "platform/data/DisplayFormat.h"
#include "platform/data/ErrorReport.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TwDocVerificaPret *wDocVerificaPret = nullptr;

namespace {

// Used by both checks: the grid model's and the dataset's beforePost.
const char *const kNuSeSelecteaza =
    "Nu se poate selecta. Preturile trebuie sa fie diferite. Modificati direct pe document...";

// The grid's tick on selectat goes through the form's check before it reaches the row.
class VerificaPretModel : public data::DatasetModel
{
public:
    VerificaPretModel(TwDocVerificaPret *form, data::Dataset *ds) : data::DatasetModel(ds, form), m_form(form) {}

    // The check runs on the target row before the value is stored. If it throws, the error is
    // reported and false is returned, so the tick never reaches the dataset. Columns other than
    // selectat go straight to the base.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // A column with no dataset field gives a negative index and skips the check.
        const int fld = fieldIndex(index.column());
        if (index.isValid() && dataset() && fld >= 0 &&
            dataset()->field(fld).name().compare(QLatin1String("selectat"), Qt::CaseInsensitive) == 0) {
            try {
                m_form->dsVerificaPretselectatChange(index.row());
            } catch (const std::exception &e) {
                data::reportUserError(ui::errorText(e));
                return false;
            }
        }
        return data::DatasetModel::setData(index, value, role);
    }

private:
    TwDocVerificaPret *m_form;
};

} // namespace

TwDocVerificaPret::TwDocVerificaPret(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wDocVerificaPret"));
    setWindowTitle(QStringLiteral("Verifica pret"));
    resize(1100, 560);

    dsVerificaPret = new data::Query(dmCon->conQiv, this);
    dsVerificaPret->setObjectName(QStringLiteral("dsVerificaPret"));
    // Both selectat and selectabil start true only where the prices differ, and coalesce turns a
    // null comparison into false. For example, pret 10 against a policy price of 12 gives true; 12
    // against 12 gives false; a null policy price gives false.
    dsVerificaPret->setSQL(QStringLiteral(R"sql(
select d.data_doc, d.tip_doc, d.nr_doc, d.moneda,
       p.scv, p.articol, p.um, p.pret,
       f.ppolitica_pret, f.ppret_vanz_fara_tva_lei, f.perr,
       coalesce(p.pret <> f.ppret_vanz_fara_tva_lei, false) as selectat,
       coalesce(p.pret <> f.ppret_vanz_fara_tva_lei, false) as selectabil
  from doc d
  join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
  cross join lateral o_afla_pret_articol(p.articol, d.partener, null) f
 where d.data_doc = :pdata_doc and d.tip_doc = :ptip_doc and d.nr_doc = :pnr_doc
 order by p.scv)sql"));
    // Writes go to doc_poz by date, type, number and scv, and pret is the only writable field. A
    // post that changes only selectat therefore writes nothing.
    dsVerificaPret->setUpdatingTable(QStringLiteral("doc_poz"));
    dsVerificaPret->setKeyFields({QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
                                  QStringLiteral("scv")});
    dsVerificaPret->setWritableFields({QStringLiteral("pret")});
    // selectat is left out of this list, so it stays editable in the grid without being a writable
    // column.
    dsVerificaPret->setReadOnlyFields({QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
                                       QStringLiteral("moneda"), QStringLiteral("scv"), QStringLiteral("articol"),
                                       QStringLiteral("um"), QStringLiteral("ppolitica_pret"),
                                       QStringLiteral("ppret_vanz_fara_tva_lei"), QStringLiteral("perr"),
                                       QStringLiteral("selectabil")});
    // a tick set by code obeys the same rule as one set in the grid
    auto tickedBeforePost = std::make_shared<bool>(false);
    // The shared flag lets afterPost see what this beforePost recorded for the same post. Throwing
    // aborts the post.
    dsVerificaPret->beforePost = [tickedBeforePost](data::Dataset &ds) {
        *tickedBeforePost = ds.fieldByName(QStringLiteral("selectat")).asBoolean();
        if (*tickedBeforePost && !ds.fieldByName(QStringLiteral("selectabil")).asBoolean())
            throw ui::UserError(QString::fromLatin1(kNuSeSelecteaza));
    };
    // A line whose price was typed is read back with the tick worked out anew; a line the user
    // left unticked stays unticked, or "Modifica" would overwrite the price just typed.
    dsVerificaPret->afterPost = [tickedBeforePost](data::Dataset &ds) {
        // The inner post below runs beforePost again with the tick off, so it records false and
        // passes. afterPost then finds selectat false and returns, so the chain stops after one
        // round.
        if (*tickedBeforePost || !ds.fieldByName(QStringLiteral("selectat")).asBoolean())
            return;
        ds.edit();
        ds.fieldByName(QStringLiteral("selectat")).setValue(false);
        ds.post(); // nothing of doc_poz changed: stays local
    };

    LabelTitlu = new QLabel(this);
    LabelTitlu->setObjectName(QStringLiteral("LabelTitlu"));
    LabelTitlu->setAutoFillBackground(true);
    LabelTitlu->setMargin(6);
    QFont big = LabelTitlu->font();
    // The title font is 1.3 times the default size, and bold.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    LabelTitlu->setFont(big);

    LinkGridToDataSourceBindSourceDB1 = new VerificaPretModel(this, dsVerificaPret);
    // The fourth value is false only for pret and selectat, the two columns the user changes.
    LinkGridToDataSourceBindSourceDB1->setColumns({
        {QStringLiteral("scv"), {}, {}, true, 40},
        {QStringLiteral("articol"), {}, {}, true, 250},
        {QStringLiteral("um"), {}, {}, true, 45},
        {QStringLiteral("pret"), {}, {}, false, 100},
        {QStringLiteral("selectat"), {}, {}, false, 50},
        {QStringLiteral("ppret_vanz_fara_tva_lei"), QStringLiteral("pretPolitica"), {}, true, 100},
        {QStringLiteral("ppolitica_pret"), QStringLiteral("politicaPret"), {}, true, 100},
        {QStringLiteral("perr"), {}, {}, true, 250},
        {QStringLiteral("selectabil"), {}, {}, true, 60},
    });
    Grid1 = ui::newGrid(this, "Grid1", LinkGridToDataSourceBindSourceDB1, true);

    ButtonModifica = new QPushButton(QStringLiteral("Modifica preturile la pozitiile selectate"), this);
    ButtonModifica->setObjectName(QStringLiteral("ButtonModifica"));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(ButtonModifica);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(LabelTitlu);
    lay->addWidget(Grid1, 1);
    lay->addLayout(bottom);

    // ButtonModificaClick runs inside ui::acceptWith, and the dialog's result is ui::mrOk.
    connect(ButtonModifica, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [this] { ButtonModificaClick(); }, ui::mrOk); });
}

QString TwDocVerificaPret::refuzTipDoc()
{
    return QStringLiteral("Verificarea de pret se face doar pentru documentele: Cmd_C, AVZ_C, FactCI.");
}

void TwDocVerificaPret::ShowModal(const std::function<void(int)> &onClose)
{
    // A UserError thrown by FormShow leaves before showModal, so a refused document type never
    // opens the dialog.
    FormShow();
    ui::showModal(this, onClose);
}

void TwDocVerificaPret::setHeading(const QString &text, const QColor &color)
{
    LabelTitlu->setText(text);
    QPalette pal = LabelTitlu->palette();
    pal.setColor(QPalette::Window, color);
    LabelTitlu->setPalette(pal);
}

void TwDocVerificaPret::FormShow()
{
    // Only these three type codes pass; any other type, including an empty one, throws.
    if (pTipDoc != QLatin1String("FactCI") && pTipDoc != QLatin1String("AVZ_C") && pTipDoc != QLatin1String("Cmd_C"))
        throw ui::UserError(refuzTipDoc());

    setHeading(QStringLiteral("Verifica pret ") + pTipDoc + QStringLiteral(" nr. ") + pNrDoc + QStringLiteral(" din ") +
                   QLocale().toString(pDataDoc, data::shortDateFormat()),
               QColor(QStringLiteral("tomato")));

    // Pending edits are dropped before the parameters change, so they cannot be posted against
    // another document.
    if (dsVerificaPret->active() && dsVerificaPret->isEditing())
        dsVerificaPret->cancel(); // what was left unposted at the last closing is dropped
    dsVerificaPret->setParam(QStringLiteral("pdata_doc"), pDataDoc);
    dsVerificaPret->setParam(QStringLiteral("ptip_doc"), pTipDoc);
    dsVerificaPret->setParam(QStringLiteral("pnr_doc"), pNrDoc);
    // The query is refreshed if it is already open, otherwise opened; then first() puts the cursor
    // on the first line for the currency check.
    if (dsVerificaPret->active())
        dsVerificaPret->refresh();
    else
        dsVerificaPret->open();
    dsVerificaPret->first();
    // The button is re-enabled at every opening because an earlier refusal may have disabled it.
    ButtonModifica->setEnabled(true);

    QString refuz;
    // Every row comes from the same doc row through the join, so the first row's moneda holds for
    // the whole document.
    if (dsVerificaPret->isEmpty())
        refuz = QStringLiteral("Document fara pozitii!");
    else if (dsVerificaPret->fieldByName(QStringLiteral("moneda")).asString() != QLatin1String("Lei"))
        refuz = QStringLiteral("Verificarea pretului se face numai la documente in Lei!");
    if (!refuz.isEmpty()) {
        setHeading(refuz, QColor(QStringLiteral("crimson")));
        // Closing the query makes ButtonModificaClick and dsVerificaPretselectatChange return at
        // once.
        dsVerificaPret->close();
        ButtonModifica->setEnabled(false);
    }
}

// The value is read by row index rather than from the current record, because a grid edit may
// target a row other than the current one. Out-of-range rows are ignored.
void TwDocVerificaPret::dsVerificaPretselectatChange(int row)
{
    data::Dataset *ds = dsVerificaPret;
    if (!ds->active() || row < 0 || row >= ds->recordCount())
        return;
    const int col = ds->fieldByName(QStringLiteral("selectabil")).index();
    if (!ds->valueAt(row, col).toBool())
        throw ui::UserError(QString::fromLatin1(kNuSeSelecteaza));
}

void TwDocVerificaPret::ButtonModificaClick()
{
    data::Dataset *ds = dsVerificaPret;
    if (!ds->active())
        return;
    // Any pending edit is settled before the cursor is moved.
    ds->checkBrowseMode();
    ds->first();
    while (!ds->eof()) {
        if (ds->fieldByName(QStringLiteral("selectat")).asBoolean()) {
            ds->edit();
            // The post passes beforePost because a ticked row was selectable. afterPost sees the
            // tick was set before the post and leaves the row as read back.
            ds->fieldByName(QStringLiteral("pret")).setValue(ds->fieldByName(QStringLiteral("ppret_vanz_fara_tva_lei")).value());
            try {
                ds->post();
            } catch (...) {
                // A failed post cancels that row's edit and rethrows, which stops the walk. Rows
                // posted earlier stay changed.
                ds->cancel();
                throw;
            }
        }
        ds->next();
    }
}
