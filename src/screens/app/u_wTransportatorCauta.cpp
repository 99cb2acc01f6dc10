/*
 * A ListPicker over discount_alte_transport on dmCon->conQiv that lists every transport with its
 * discontinued flag, ordered by transport; dsDiscountAlteTransp keeps the query returned by
 * list().
 */
#include "screens/app/u_wTransportatorCauta.h"

#include "database/u_dmCon.h"
#include "forms/FormKit.h"

using forms::column;

TwTransportatorCauta *wTransportatorCauta = nullptr;

TwTransportatorCauta::TwTransportatorCauta(QWidget *parent)
    : ListPicker({"wTransportatorCauta", QStringLiteral("Transportatori"), "dsDiscountAlteTransp",
                  QStringLiteral("select transport, discontinued from discount_alte_transport order by transport"),
                  {column("transport", 250), column("discontinued", 90)}, dmCon->conQiv},
                 parent),
      dsDiscountAlteTransp(list())
{
}
