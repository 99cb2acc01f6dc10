/*
 * A ListPicker of the tip_doc_fel rows of one document type, leaving out discontinued ones; the
 * caller sets paramTipDoc before showing.
 */
#include "screens/app/u_wTipDocFel.h"

#include "database/u_dmCon.h"
#include "forms/FormKit.h"

TwTipDocFel *wTipDocFel = nullptr;

TwTipDocFel::TwTipDocFel(QWidget *parent)
    : ListPicker({"wTipDocFel", QStringLiteral("Tip document fel"), "dsTipDocFel",
                  QStringLiteral("select * from tip_doc_fel where tip_doc = :pTipDoc and discontinued = false"),
                  {forms::column("tip_doc_fel", 250)}, dmCon->conQiv},
                 parent),
      dsTipDocFel(list())
{
}

void TwTipDocFel::FormShow()
{
    // Bound before ListPicker::FormShow runs, so the query that the base show uses filters on the
    // current type.
    dsTipDocFel->setParam(QStringLiteral("pTipDoc"), paramTipDoc);
    ListPicker::FormShow();
}
