/*
 * Defines the article-level courier cost analysis as a Kind for CheltCurieriAnalysis, which does
 * all the work. The Kind carries a grouping-sets query over view_val_awb_art and thirteen grid
 * columns. The constructor only gives the shared query a second name, dsview_val_awb_art. Only
 * lines that have da_nu_stocabil set and an invoice date within the period are read.
 */
#include "screens/couriers/u_wAnalizaCheltCurieriArt.h"

#include "forms/FormKit.h"
#include "platform/data/DisplayFormat.h"

// Starts null; nothing in this file assigns it.
TwAnalizaCheltCurieriArt *wAnalizaCheltCurieriArt = nullptr;

namespace {

// Grouping sets with each subtotal after the lines it totals and the grand total last (the
// grouping() terms keep that order even for lines whose brand or courier is empty); "total"
// names the subtotal and total rows.
const char *kSql =
    "select brand, firma_curier, data_awb_fact, data_awb, awb, articol, data_doc, tip_doc, nr_doc, scv, cant, "
    "greutate_bruta, cota_val_unitara_articol_pe_awb, "
    "sum(cant * cota_val_unitara_articol_pe_awb) as sum_cota_val_articol_pe_awb, "
    "case when grouping(brand) = 1 then 'Total general' "
    "when grouping(firma_curier) = 1 then 'Total ' || coalesce(brand, '') "
    "when grouping(data_awb_fact) = 1 then 'Total ' || coalesce(firma_curier, '') end as total "
    "from view_val_awb_art "
    "where data_awb_fact between :pDataIncep and :pDataSf and da_nu_stocabil "
    "group by grouping sets ((), (brand), (brand, firma_curier), "
    "(brand, firma_curier, data_awb_fact, data_awb, awb, articol, data_doc, tip_doc, nr_doc, scv, cant, "
    "greutate_bruta, cota_val_unitara_articol_pe_awb)) "
    "order by grouping(brand), brand nulls last, grouping(firma_curier), firma_curier nulls last, "
    "grouping(data_awb_fact), data_awb_fact nulls last, data_awb nulls last, awb nulls last, articol nulls last, "
    "data_doc nulls last, tip_doc nulls last, nr_doc nulls last, scv nulls last";

CheltCurieriAnalysis::Kind kind()
{
    // Read once and used for both date columns.
    const QString date = data::shortDateFormat();
    // Brand subtotal rows are labelled with the brand and brand-and-courier rows with the courier
    // only: brand B with courier C gives "Total C", then "Total B". Since the detail set groups by
    // every selected column, two identical lines merge into one row. For example, two lines each
    // of cant 3 and cota 0.25 show cant 3 with a sum of 1.5.
    return {"wAnalizaCheltCurieriArt", "dsview_val_awb_art",
            QStringLiteral("Analiza cheltuieli curieri pe articole in perioada  "),
            QStringLiteral("Filtru - Analiza cheltuieli curieri pe articole in perioada"),
            QStringLiteral("AnalizaCheltuieliCurieriPeArticole"), QString::fromLatin1(kSql),
            {forms::column("brand", 120), forms::column("firma_curier", 100),
             {QStringLiteral("data_awb_fact"), {}, date, true, 90}, forms::column("awb", 110),
             forms::column("articol", 200), {QStringLiteral("data_doc"), {}, date, true, 85},
             forms::column("tip_doc", 60), forms::column("nr_doc", 90), forms::column("scv", 40),
             {QStringLiteral("cant"), {}, QStringLiteral("0.###"), true, 60},
             {QStringLiteral("greutate_bruta"), {}, QStringLiteral("0.###"), true, 80},
             {QStringLiteral("cota_val_unitara_articol_pe_awb"), {}, QStringLiteral("0.0000"), true, 110},
             {QStringLiteral("sum_cota_val_articol_pe_awb"), {}, QStringLiteral("#,##0.00"), true, 110}}};
}

} // namespace

// kind() is evaluated before the base builds anything, so the base sees the complete Kind.
TwAnalizaCheltCurieriArt::TwAnalizaCheltCurieriArt(QWidget *parent) : CheltCurieriAnalysis(kind(), parent)
{
    // Both names point to the same query object that the base created.
    dsview_val_awb_art = query;
}
