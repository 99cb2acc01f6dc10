/*
 * Picker over the document groups that are not discontinued, listing only gr_doc, built wholly by
 * ListPicker.
 */
#include "u_wGrDocCauta.h"

#include "PickerSupport.h"

TwGrDocCauta *wGrDocCauta = nullptr;

TwGrDocCauta::TwGrDocCauta(QWidget *parent)
    : ListPicker({"wGrDocCauta", QStringLiteral("Grupe documente"), "dsGrDoc",
                  QStringLiteral("select * from gr_doc where discontinued = false"), {picker::column("gr_doc", 250)}},
                 parent),
      dsGrDoc(list())
{
}
