#include "screens/app/u_wGrDocCauta.h"

#include "forms/FormKit.h"

TwGrDocCauta *wGrDocCauta = nullptr;

TwGrDocCauta::TwGrDocCauta(QWidget *parent)
    : ListPicker({"wGrDocCauta", QStringLiteral("Grupe documente"), "dsGrDoc",
                  QStringLiteral("select * from gr_doc where discontinued = false"), {picker::column("gr_doc", 250)}},
                 parent),
      dsGrDoc(list())
{
}
