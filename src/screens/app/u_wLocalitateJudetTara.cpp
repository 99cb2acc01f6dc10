/*
 * Locality picker built on FilteredListPicker over conQiv. Each locality is left-joined to one
 * active county row matched on the upper-cased name. That row supplies cod_judet.
 */
#include "screens/app/u_wLocalitateJudetTara.h"

#include "database/u_dmCon.h"
#include "forms/FormKit.h"

using forms::column;

TwLocalitateJudetTara *wLocalitateJudetTara = nullptr;

// DISTINCT ON (upper(judet)) keeps one county row per case-insensitive name, so the join cannot
// repeat a locality. A locality whose county has no active match still appears, with a null
// cod_judet.
TwLocalitateJudetTara::TwLocalitateJudetTara(QWidget *parent)
    : FilteredListPicker(
          {"wLocalitateJudetTara", QStringLiteral("Localitate Judet Tara"), "dsLocalitateJudetTara",
           QStringLiteral("select localitate_judet_tara.*, judet.cod_judet from localitate_judet_tara left join "
                          "(select distinct on (upper(judet)) * from judet where not discontinued) as judet on "
                          "upper(localitate_judet_tara.judet) = upper(judet.judet) order by localitate"),
           {column("localitate", 250), column("judet", 150), column("cod_judet", 70, "codJudet"),
            column("cod_postal_localitate", 120, "codPostalLocalitate"), column("cod_iso_tara", 70, "CodTara")}, dmCon->conQiv},
          QStringLiteral("Filtru - Localitate Judet Tara"), parent),
      dsLocalitateJudetTara(list())
{
    // county names are typed in any case: the filter matches them that way too
    dsLocalitateJudetTara->setFilterCaseInsensitive(true);
}
