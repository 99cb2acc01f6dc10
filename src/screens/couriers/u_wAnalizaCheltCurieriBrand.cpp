/*
 * Defines the brand-and-courier cost analysis as a Kind for CheltCurieriAnalysis. It reads the
 * same view with the same period and stockable filter as the article analysis. It gives one row
 * per brand and courier, a subtotal per brand and the grand total last.
 */
#include "screens/couriers/u_wAnalizaCheltCurieriBrand.h"

#include "forms/FormKit.h"

// Starts null; nothing in this file assigns it.
TwAnalizaCheltCurieriBrand *wAnalizaCheltCurieriBrand = nullptr;

namespace {

// The gross weight summed as the view gives it, per unit: not multiplied by the quantity.
// "total" names the subtotal and total rows.
const char *kSql =
    "select brand, firma_curier, sum(greutate_bruta) as sum_greutate_bruta, "
    "sum(cant * cota_val_unitara_articol_pe_awb) as sum_cota_val_articol_pe_awb, "
    "case when grouping(brand) = 1 then 'Total general' "
    "when grouping(firma_curier) = 1 then 'Total ' || coalesce(brand, '') end as total "
    "from view_val_awb_art "
    "where data_awb_fact between :pDataIncep and :pDataSf and da_nu_stocabil "
    "group by grouping sets ((), (brand), (brand, firma_curier)) "
    "order by grouping(brand), brand nulls last, grouping(firma_curier), firma_curier nulls last";

// A brand with two couriers gives two rows with no label, then "Total <brand>"; the grand total
// row comes after every brand.
CheltCurieriAnalysis::Kind kind()
{
    return {"wAnalizaCheltCurieriBrand", "dsCheltCurieriBrand",
            QStringLiteral("Analiza cheltuieli curieri pe brand in perioada  "),
            QStringLiteral("Filtru - Analiza cheltuieli curieri pe brand in perioada"),
            QStringLiteral("AnalizaCheltuieliCurieriPeBrand"), QString::fromLatin1(kSql),
            {forms::column("brand", 160), forms::column("firma_curier", 120),
             {QStringLiteral("sum_greutate_bruta"), {}, QStringLiteral("0.###"), true, 110},
             {QStringLiteral("sum_cota_val_articol_pe_awb"), {}, QStringLiteral("#,##0.00"), true, 130}}};
}

} // namespace

TwAnalizaCheltCurieriBrand::TwAnalizaCheltCurieriBrand(QWidget *parent) : CheltCurieriAnalysis(kind(), parent)
{
    // Both names point to the same query object that the base created.
    dsCheltCurieriBrand = query;
}
