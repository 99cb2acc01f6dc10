#include "screens/stock/u_wDocPozCmdWmsR.h"

#include "database/u_dmQiv_stoc.h"

#include <QEvent>
#include <QLineEdit>

TwDocPozCmdWmsR *wDocPozCmdWmsR = nullptr;

TwDocPozCmdWmsR::TwDocPozCmdWmsR(QWidget *parent)
    : DocLineEditor("wDocPozCmdWmsR", QStringLiteral("Poz Document stoc"), dmQiv_stoc->dsDocPozStoc, false, parent)
{
    // read-only in the dataset already; the edit says so too
    EditCodBare = newEdit("EditCodBare", "cod_bare", true);
    EditArticol->installEventFilter(this);
    arrange({{QStringLiteral("CodBare"), EditCodBare}});
}

// Long article names do not fit the edit: the hint shows the whole text.
void TwDocPozCmdWmsR::EditArticolMouseEnter()
{
    EditArticol->setToolTip(fieldValue(QStringLiteral("articol")).toString());
}

bool TwDocPozCmdWmsR::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditArticol && event->type() == QEvent::Enter)
        EditArticolMouseEnter();
    return DocLineEditor::eventFilter(watched, event);
}
