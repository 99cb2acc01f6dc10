/*
 * Commission-agent picker defined wholly by its FilteredListPicker spec: non-discontinued emitent
 * rows flagged este_comisionar, three columns, read over conQiv. The spec also gives the filter
 * dialog's title. dsComisionar is the query the base returns from list().
 */
#include "screens/app/u_wComisionarCauta.h"

#include "database/u_dmCon.h"
#include "forms/FormKit.h"

using forms::column;

TwComisionarCauta *wComisionarCauta = nullptr;

TwComisionarCauta::TwComisionarCauta(QWidget *parent)
    : FilteredListPicker({"wComisionarCauta", QStringLiteral("Comisionari activi"), "dsComisionar",
                          QStringLiteral("select emitent, este_comisionar, eu_punct_lucru from emitent where not "
                                         "discontinued and este_comisionar order by emitent"),
                          {column("emitent", 250), column("este_comisionar", 100), column("eu_punct_lucru", 150)}, dmCon->conQiv},
                         QStringLiteral("Filtru - Comisionari activi"), parent),
      dsComisionar(list())
{
}
