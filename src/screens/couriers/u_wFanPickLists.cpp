/*
 * Defines the four pick lists of the FAN Courier shipment dialog. Each passes its object name,
 * title, dataset name, SQL, columns and connection to ListPicker or FilteredListPicker and keeps
 * the query that list() returns. The localities come over conQivGen, which is closed again after
 * each showing. Bank accounts are filtered by the logged-in user, whose value is set before the
 * list opens.
 */
#include "screens/couriers/u_wFanPickLists.h"

#include "database/u_dmCon.h"
#include "forms/FormKit.h"

using forms::column;

TwLocalitatiFan *wLocalitatiFan = nullptr;
TwEuBanca *wEuBanca = nullptr;
TwTipPlata *wTipPlata = nullptr;
TwObservatii *wObservatii = nullptr;

TwLocalitatiFan::TwLocalitatiFan(QWidget *parent)
    : FilteredListPicker({"wLocalitatiFan", QStringLiteral("Localitati Fan Courier"), "dsLocalitatiFan",
                          QStringLiteral("select localitate, judet from localitate_fan order by localitate, judet"),
                          {column("localitate", 300), column("judet", 200)}, dmCon->conQivGen},
                         QStringLiteral("Filtru - Localitati Fan Courier"), parent),
      dsLocalitatiFan(list())
{
}

void TwLocalitatiFan::FormShow()
{
    // The base FormShow runs first so the list is read before the connection is closed.
    FilteredListPicker::FormShow();
    // the list is held here whole; the shared reference server keeps no idle session of ours
    dmCon->conQivGen->close();
}

// The NOT EXISTS drops every account listed in emitent_eu_banca_interzis for this emitent with the
// same bank and account.
TwEuBanca::TwEuBanca(QWidget *parent)
    : FilteredListPicker({"wEuBanca", QStringLiteral("Banci"), "dsEuBanca",
                          QStringLiteral("select b.banca, b.cont_banca from eu_banca b"
                                         " where not exists (select 1 from emitent_eu_banca_interzis i"
                                         " where i.emitent = :emitent and i.banca = b.banca"
                                         " and i.cont_banca = b.cont_banca)"
                                         " order by b.banca, b.cont_banca"),
                          {column("banca", 300), column("cont_banca", 260)}, dmCon->conQiv},
                         QStringLiteral("Filtru - Banci"), parent),
      dsEuBanca(list())
{
}

void TwEuBanca::FormShow()
{
    // The parameter is set at every showing and before the base FormShow, so each opening lists
    // the accounts of the user logged in at that moment.
    dsEuBanca->setParam(QStringLiteral("emitent"), dmCon->glUser);
    FilteredListPicker::FormShow();
}

TwTipPlata::TwTipPlata(QWidget *parent)
    : ListPicker({"wTipPlata", QStringLiteral("Tip plata"), "dsTipPlata",
                  QStringLiteral("select tip_plata from fc_tip_plata order by tip_plata"), {column("tip_plata", 300)}, dmCon->conQiv},
                 parent),
      dsTipPlata(list())
{
    // The size is set after the base constructor so it overrides the base's size.
    resize(420, 360);
}

TwObservatii::TwObservatii(QWidget *parent)
    : ListPicker({"wObservatii", QStringLiteral("Observatii"), "dsObservatii",
                  QStringLiteral("select observatie from fc_observatii order by observatie"),
                  {column("observatie", 500)}, dmCon->conQiv},
                 parent),
      dsObservatii(list())
{
    resize(620, 400);
}
