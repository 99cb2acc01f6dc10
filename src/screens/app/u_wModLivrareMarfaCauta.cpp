#include "screens/app/u_wModLivrareMarfaCauta.h"

#include "forms/FormKit.h"

using picker::column;

TwModLivrareMarfaCauta *wModLivrareMarfaCauta = nullptr;

TwModLivrareMarfaCauta::TwModLivrareMarfaCauta(QWidget *parent)
    : ListPicker({"wModLivrareMarfaCauta", QStringLiteral("Mod livrare marfa"), "dsModLivrMarfa",
                  QStringLiteral("select mod_livrare_marfa, discontinued from mod_livrare_marfa order by "
                                 "mod_livrare_marfa"),
                  {column("mod_livrare_marfa", 250), column("discontinued", 90)}},
                 parent),
      dsModLivrMarfa(list())
{
}
