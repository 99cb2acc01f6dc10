/*
 * Lets the user choose, lot by lot, how much stock each line of a document takes. dsDocPoz lists
 * the document's stockable lines. dsOferta reads the candidate lots for all lines in one query,
 * and its rows are copied into the in-memory table FDMemTable1, which is linked to dsDocPoz as a
 * detail on scv. The user types cant_selectata in the lower grid, EditSumCantSelectata keeps a
 * running total, and Scade Stoc sends the table as JSON to a stored procedure before the dialog
 * closes with OK. FormShow must run first because it sets every parameter and fills the table.
 */
#include "screens/documents/u_wScadStocOf.h"

#include "database/u_dmCon.h"
#include "database/u_dmQiv_cl.h"
#include "forms/FormKit.h"

#include "platform/ui/FormShow.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/data/DisplayFormat.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TwScadStocOf *wScadStocOf = nullptr;

namespace {

// One branch of the offer: the document, its line and the view's stock rows of the line's
// article in the document's source warehouse.
QString offerSelect(const QString &view, const QString &available, const QString &lineCondition)
{
    return QStringLiteral("select d.data_doc, d.tip_doc, d.nr_doc, d.magazie_sursa, p.scv, p.articol,"
                          " p.cant::double precision as cant_necesara,"
                          " v.%2::double precision as cant_disponibila, v.data_expirare, v.lot,"
                          " v.pret::double precision as pret, v.data_doc_i, v.tip_doc_i, v.nr_doc_i, v.scv_i,"
                          " null::double precision as cant_selectata"
                          " from doc d"
                          " join tip_doc t on t.tip_doc = d.tip_doc"
                          " join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc"
                          " join %1 v on v.articol = p.articol and v.magazie_sursa = d.magazie_sursa"
                          " where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc and (%3)")
        .arg(view, available, lineCondition);
}

} // namespace

TwScadStocOf::TwScadStocOf(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wScadStocOf"));
    setWindowTitle(QStringLiteral("Scad stoc cu oferta"));
    resize(1000, 640);

    // Only lines whose article has da_nu_stocabil set are listed. The condition sits in the where
    // clause, so it also drops lines with no matching article row.
    dsDocPoz = dmCon->newQuery(
        this, "dsDocPoz",
        QStringLiteral("select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, p.cant, p.pret, p.detaliu_text"
                       " from doc_poz p"
                       " left join articol a on a.articol = p.articol"
                       " left join tip_doc t on t.tip_doc = p.tip_doc"
                       " where p.data_doc = :pDataDoc and p.tip_doc = :pTipDoc and p.nr_doc = :pNrDoc"
                       " and a.da_nu_stocabil"
                       " order by p.scv, p.articol"));
    // stock out: exits with a positive quantity, receipts with a negative one (same price only)
    const QString consumption = offerSelect(
        QStringLiteral("view_stoc_curent_doc_poz"), QStringLiteral("cant_sold"),
        QStringLiteral("((t.stoc_iesire and p.cant > 0) or (t.stoc_intrare and p.cant < 0))"
                       " and (not t.stoc_intrare or v.pret = p.pret)"));
    // an exit with a negative quantity gives back to the lots it came from
    const QString giveBack = offerSelect(QStringLiteral("view_oferta_restituire"), QStringLiteral("cant_restituibila"),
                                         QStringLiteral("t.stoc_iesire and p.cant < 0"));
    // The order by uses column positions that both branches share: 5 is scv, 9 data_expirare
    // descending, 12 data_doc_i descending, 13 tip_doc_i, 14 nr_doc_i descending and 15 scv_i.
    dsOferta = dmCon->newQuery(this, "dsOferta",
                                consumption + QStringLiteral(" union all ") + giveBack +
                                    QStringLiteral(" order by 5, 9 desc, 12 desc, 13, 14 desc, 15"));

    FDMemTable1 = new data::MemTable(this);
    FDMemTable1->setObjectName(QStringLiteral("FDMemTable1"));
    using data::FieldType;
    // These definitions repeat the sixteen offer columns by name and in order, so appendRowsFrom
    // can copy dsOferta rows field for field.
    const struct
    {
        const char *name;
        FieldType type;
        int size;
    } defs[] = {
        {"data_doc", FieldType::Date, 0},       {"tip_doc", FieldType::String, 7},
        {"nr_doc", FieldType::String, 15},      {"magazie_sursa", FieldType::String, 5},
        {"scv", FieldType::Integer, 0},         {"articol", FieldType::String, 200},
        {"cant_necesara", FieldType::Float, 0}, {"cant_disponibila", FieldType::Float, 0},
        {"data_expirare", FieldType::Date, 0},  {"lot", FieldType::String, 20},
        {"pret", FieldType::Float, 0},          {"data_doc_i", FieldType::Date, 0},
        {"tip_doc_i", FieldType::String, 7},    {"nr_doc_i", FieldType::String, 15},
        {"scv_i", FieldType::Integer, 0},       {"cant_selectata", FieldType::Float, 0},
    };
    for (const auto &d : defs) {
        data::FieldDef def;
        def.name = QString::fromLatin1(d.name);
        def.type = d.type;
        def.size = d.size;
        FDMemTable1->addFieldDef(def);
    }
    // scv leads the index so the master link on scv can pick out one line's lots. Within a line,
    // lots are sorted ascending by expiry, lot and source document.
    FDMemTable1->setIndexFieldNames(
        QStringLiteral("scv;data_expirare;lot;data_doc_i;nr_doc_i;tip_doc_i;scv_i"));
    // Only rows whose scv matches the current dsDocPoz line are visible, so moving in the upper
    // grid switches the list of lots below.
    FDMemTable1->setMaster(dsDocPoz, {QStringLiteral("scv")}, {QStringLiteral("scv")});

    LabelTitlu = new QLabel(this);
    LabelTitlu->setObjectName(QStringLiteral("LabelTitlu"));
    QFont big = LabelTitlu->font();
    big.setBold(true);
    LabelTitlu->setFont(big);

    LinkGridToDataSourceBindSourceDB1 = new data::DatasetModel(dsDocPoz, this);
    LinkGridToDataSourceBindSourceDB1->setReadOnly(true);
    LinkGridToDataSourceBindSourceDB1->setColumns({forms::column("scv", 40), forms::column("articol", 400),
                                                   forms::column("cant", 70), forms::column("pret", 80),
                                                   forms::column("detaliu_text", 150)});
    GridDocPoz = ui::newGrid(this, "GridDocPoz", LinkGridToDataSourceBindSourceDB1);

    LabelDisponibil = new QLabel(QStringLiteral("Disponibil in Stoc"), this);
    LinkGridToDataSourceBindSourceDB2 = new data::DatasetModel(FDMemTable1, this);
    LinkGridToDataSourceBindSourceDB2->setColumns({
        {QStringLiteral("cant_selectata"), QStringLiteral("cantSelectata"), {}, false, 80},
        {QStringLiteral("cant_disponibila"), QStringLiteral("cantDisponibila"), {}, true, 90},
        {QStringLiteral("data_expirare"), QStringLiteral("dataExpirare"), data::shortDateFormat(), true, 90},
        {QStringLiteral("lot"), {}, {}, true, 90},
        {QStringLiteral("pret"), {}, {}, false, 0},
        {QStringLiteral("data_doc_i"), QStringLiteral("dataDoc_i"), data::shortDateFormat(), true, 90},
        {QStringLiteral("tip_doc_i"), QStringLiteral("tipDoc_i"), {}, true, 60},
        {QStringLiteral("nr_doc_i"), QStringLiteral("nrDoc_i"), {}, true, 90},
        {QStringLiteral("scv_i"), {}, {}, true, 40},
    });
    GridOferta = ui::newGrid(this, "GridOferta", LinkGridToDataSourceBindSourceDB2, true);

    LabelSumCantSelectata = new QLabel(QStringLiteral("SumCantSelectata"), this);
    EditSumCantSelectata = new QLineEdit(this);
    EditSumCantSelectata->setObjectName(QStringLiteral("EditSumCantSelectata"));
    EditSumCantSelectata->setReadOnly(true);
    ButtonScadeStoc = forms::newButton(this, "ButtonScadeStoc", QStringLiteral("Scade Stoc"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(LabelSumCantSelectata);
    bottom->addWidget(EditSumCantSelectata);
    bottom->addStretch(1);
    bottom->addWidget(ButtonScadeStoc);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(LabelTitlu);
    lay->addWidget(GridDocPoz, 1);
    lay->addWidget(LabelDisponibil);
    lay->addWidget(GridOferta, 1);
    lay->addLayout(bottom);

    // the sum follows the rows the lower grid shows and every posted change
    connect(FDMemTable1, &data::Dataset::structureChanged, this, [this] { updateSum(); });
    connect(FDMemTable1, &data::Dataset::rowChanged, this, [this] { updateSum(); });
    connect(FDMemTable1, &data::Dataset::stateChanged, this, [this] { updateSum(); });
    connect(dsDocPoz, &data::Dataset::currentChanged, this, [this] { updateSum(); });

    connect(ButtonScadeStoc, &QPushButton::clicked, this,
            [this] { ui::acceptWith(this, [this] { ButtonScadeStocClick(); }, ui::mrOk); });
    ui::onFormShow(this, [this] { FormShow(); });
}

void TwScadStocOf::FormShow()
{
    // These parameters must be set before the query is opened or refreshed, since they select the
    // document's lines.
    dsDocPoz->setParam(QStringLiteral("pDataDoc"), pDataDoc);
    dsDocPoz->setParam(QStringLiteral("pTipDoc"), pTipDoc);
    dsDocPoz->setParam(QStringLiteral("pNrDoc"), pNrDoc);
    forms::refreshOrOpen(*dsDocPoz);

    LabelTitlu->setText(QStringLiteral("Necesar doc. ") + pTipDoc + QStringLiteral(" nr. ") + pNrDoc +
                        QStringLiteral(" din ") + pDataDoc.toString(data::shortDateFormat()) +
                        QStringLiteral(", magazia ") + pMagSursa);

    // the offer is read for the document of the current line (the document itself)
    dsOferta->setParam(QStringLiteral("data_doc"), pDataDoc);
    dsOferta->setParam(QStringLiteral("tip_doc"), pTipDoc);
    dsOferta->setParam(QStringLiteral("nr_doc"), pNrDoc);
    // With no stockable lines, the offer keeps the caller's key. Otherwise it takes the key from
    // the current line, which equals the caller's document because dsDocPoz is filtered on it.
    if (!dsDocPoz->isEmpty()) {
        dsOferta->setParam(QStringLiteral("data_doc"), dsDocPoz->fieldByName(QStringLiteral("data_doc")).asDate());
        dsOferta->setParam(QStringLiteral("tip_doc"), dsDocPoz->fieldByName(QStringLiteral("tip_doc")).asString());
        dsOferta->setParam(QStringLiteral("nr_doc"), dsDocPoz->fieldByName(QStringLiteral("nr_doc")).asString());
    }
    forms::refreshOrOpen(*dsOferta);

    // rebuilt from the database at every show: earlier choices are dropped
    if (FDMemTable1->active()) {
        // cancel discards a row that is still being edited before the table is emptied.
        FDMemTable1->cancel();
    } else {
        FDMemTable1->open();
    }
    FDMemTable1->emptyDataset();
    // Every line's lots are loaded at once, and the scv master link hides the lots of other lines.
    // dsOferta is closed afterwards because the table now holds its own copy of the rows.
    FDMemTable1->appendRowsFrom(*dsOferta);
    dsOferta->close();

    // reload makes the lower grid's model pick up the refilled table before the sum is recomputed.
    LinkGridToDataSourceBindSourceDB2->reload();
    updateSum();
}

QString TwScadStocOf::selectionJson()
{
    // A cell that is still being typed is posted first so its value reaches the JSON. This is why
    // selectionJson is not const.
    if (FDMemTable1->isEditing())
        FDMemTable1->post();
    return QString::fromUtf8(QJsonDocument(FDMemTable1->toJson()).toJson(QJsonDocument::Compact));
}

void TwScadStocOf::ButtonScadeStocClick()
{
    const QString json = selectionJson();
    // The stored procedure receives the whole selection as a single JSON text parameter.
    dmQiv_cl->o_stoc_scad_oferta_json->setParam(QStringLiteral("pjson"), json);
    dmQiv_cl->o_stoc_scad_oferta_json->execute();
}

QVariant TwScadStocOf::SumCantSelectata() const
{
    // Returns null while the table is closed or lacks the column, so updateSum can safely run from
    // signals that fire before FormShow has filled the table.
    if (!FDMemTable1->active())
        return {};
    const data::Field *f = FDMemTable1->findField(QStringLiteral("cant_selectata"));
    if (!f)
        return {};
    double sum = 0;
    bool any = false;
    // Null cells are skipped rather than counted as zero, and any records whether at least one
    // value was typed. For example, 2.5, null and 1 give 3.5, while an all-null column gives a
    // null result and an empty edit.
    for (int row = 0; row < FDMemTable1->recordCount(); ++row) {
        const QVariant v = FDMemTable1->valueAt(row, f->index());
        if (v.isValid() && !v.isNull()) {
            sum += v.toDouble();
            any = true;
        }
    }
    return any ? QVariant(sum) : QVariant();
}

void TwScadStocOf::updateSum()
{
    const QVariant s = SumCantSelectata();
    QLocale locale;
    // The group separator is dropped and 'g' with 15 significant digits is used, so 1234.5 shows
    // as 1234.5 with the locale's decimal mark instead of 1,234.5.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    EditSumCantSelectata->setText(s.isNull() ? QString() : locale.toString(s.toDouble(), 'g', 15));
}
