/*
 * Document-group picker: an unfiltered ListPicker over non-discontinued gr_doc rows, showing one
 * column.
 */
#include "screens/app/u_wGrDocCauta.h"

#include "database/u_dmCon.h"
#include "forms/FormKit.h"

TwGrDocCauta *wGrDocCauta = nullptr;

TwGrDocCauta::TwGrDocCauta(QWidget *parent)
    : ListPicker({"wGrDocCauta", QStringLiteral("Grupe documente"), "dsGrDoc",
                  QStringLiteral("select * from gr_doc where discontinued = false"), {forms::column("gr_doc", 250)}, dmCon->conQiv},
                 parent),
      dsGrDoc(list())
{
}
