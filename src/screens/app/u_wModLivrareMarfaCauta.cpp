/*
 * A ListPicker over mod_livrare_marfa on dmCon->conQiv that lists every delivery mode with its
 * discontinued flag, ordered by name; dsModLivrMarfa keeps the query returned by list().
 */
#include "screens/app/u_wModLivrareMarfaCauta.h"

#include "database/u_dmCon.h"
#include "forms/FormKit.h"

using forms::column;

TwModLivrareMarfaCauta *wModLivrareMarfaCauta = nullptr;

TwModLivrareMarfaCauta::TwModLivrareMarfaCauta(QWidget *parent)
    : ListPicker({"wModLivrareMarfaCauta", QStringLiteral("Mod livrare marfa"), "dsModLivrMarfa",
                  QStringLiteral("select mod_livrare_marfa, discontinued from mod_livrare_marfa order by "
                                 "mod_livrare_marfa"),
                  {column("mod_livrare_marfa", 250), column("discontinued", 90)}, dmCon->conQiv},
                 parent),
      dsModLivrMarfa(list())
{
}
