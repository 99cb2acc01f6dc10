/*
 * Picker of one partner's client orders ('Cmd_C') that are neither cancelled nor closed, newest
 * first, built on FilteredListPicker over conQiv.
 */
#include "screens/app/u_wDocRefCauta.h"

#include "database/u_dmCon.h"
#include "forms/FormKit.h"

using forms::column;

TwDocRefCauta *wDocRefCauta = nullptr;

TwDocRefCauta::TwDocRefCauta(QWidget *parent)
    : FilteredListPicker(
          {"wDocRefCauta", QStringLiteral("Comenzi DocRef"), "dsComenzi",
           QStringLiteral("select data_doc, tip_doc, nr_doc, data_anulare, data_inchidere, moneda, curs, obs_txt, "
                          "partener, partener_punct_lucru from doc where partener = :pPartener and tip_doc = "
                          "'Cmd_C' and data_anulare is null and data_inchidere is null order by data_doc desc, "
                          "tip_doc desc, nr_doc"),
           {column("data_doc", 90, "dataDoc"), column("tip_doc", 70, "tipDoc"), column("nr_doc", 90, "nrDoc"),
            column("moneda", 60), column("curs", 70), column("obs_txt", 200, "observatii"),
            column("partener", 200), column("partener_punct_lucru", 150, "partenerPunctLucru")}, dmCon->conQiv},
          QStringLiteral("Filtru - Comenzi DocRef"), parent),
      dsComenzi(list())
{
}

void TwDocRefCauta::FormShow()
{
    // pPartener is bound to :pPartener before the base FormShow runs, so the list is loaded for
    // the partner the caller set just before showing the dialog.
    dsComenzi->setParam(QStringLiteral("pPartener"), pPartener);
    FilteredListPicker::FormShow();
}
