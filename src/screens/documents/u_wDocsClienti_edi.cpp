// "EDI trimitere" of the invoices and delivery-notes menus.

#include "database/u_dmQiv_cl.h"
#include "screens/documents/u_wDocsClienti.h"
#include "services/edi/u_fmxProcEDI.h"

#include "platform/ui/Messages.h"

void TwDocsClienti::connectEdiActions()
{
    // Each of the two menu items calls its own handler, and each handler passes its tab's query,
    // grid link, menu expander and EDI settings to ediTrimitere.
    setMenuAction(TreeViewItemMenuAvizEdiTrimitere, [this] { TreeViewItemMenuAvizEdiTrimitereClick(); });
    setMenuAction(TreeViewItemMenuFactEdiTrimitere, [this] { TreeViewItemMenuFactEdiTrimitereClick(); });
}

namespace {

// Pairs a column of the partner's EDI configuration row with the refusal text that is shown when
// that column is not set; the partner code is appended after the text.
struct EdiKind
{
    const char *flag;    // edi_ofertant column that allows this kind
    const char *refusal; // message when it is not set
};

void ediTrimitere(TwDocsClienti *form, data::Query *master, data::DatasetModel *link, ui::Expander *expander,
                  const EdiKind &kind)
{
    // The checks run in this order, and the first one that fails throws: the list has rows, the
    // document is not being edited, the partner has an EDI configuration row, its service is known
    // and implemented, and the flag for this kind of document is set.
    TwDocsClienti::requireRows(master);
    TwDocsClienti::requireNotEditing(master);
    const QString partener = master->fieldByName(QStringLiteral("partener")).asString();

    // dsEdiOfertant is a shared query of the data module, so its partner parameter is set again on
    // every call before it is opened or refreshed.
    data::Query *edi = dmQiv_cl->dsEdiOfertant;
    edi->setParam(QStringLiteral("pPartener"), partener);
    TwDocsClienti::openOrRefresh(edi);
    if (edi->isEmpty())
        throw ui::UserError(QStringLiteral("Nu aveti configurat nici un serviciu EDI pentru partenerul ") + partener);
    const QString serviciu = edi->fieldByName(QStringLiteral("edi_serviciu")).asString();
    // For example, "DocExchange" passes both tests, "ExpertSupplier" passes this test but is
    // refused by the next one, and any other text is refused here with the text appended.
    if (serviciu != QLatin1String("DocExchange") && serviciu != QLatin1String("ExpertSupplier"))
        throw ui::UserError(QStringLiteral("serviciu EDI necunoscut = ") + serviciu);
    if (serviciu == QLatin1String("ExpertSupplier"))
        throw ui::UserError(QStringLiteral("Serviciu EDI neimplementat = ") + serviciu);
    // kind.flag is "aviz_client" for delivery notes and "fact_client" for invoices, so each kind
    // of document is allowed separately for the same partner.
    if (!edi->fieldByName(QString::fromLatin1(kind.flag)).asBoolean())
        throw ui::UserError(QString::fromUtf8(kind.refusal) + partener);

    QString numeFisier;
    // The document key comes from the current row of the master query, and numeFisier is passed to
    // the call and later shown in the status.
    try {
        fmxProcEDI->TransmitereDocPrinDocProcess(master->fieldByName(QStringLiteral("data_doc")).asDate(),
                                                 master->fieldByName(QStringLiteral("tip_doc")).asString(),
                                                 master->fieldByName(QStringLiteral("nr_doc")).asString(), numeFisier);
    } catch (const std::exception &e) {
        // Only exceptions derived from std::exception are turned into a user error here; any other
        // exception type passes through unchanged.
        throw ui::UserError(QStringLiteral("err la apel trimitere catre EDI = ") + ui::errorText(e), ui::errorDetails(e));
    }
    // This line is reached only when the transmission call returned without throwing, so the
    // status never reports a failed send.
    form->setStatus(QStringLiteral("Am trimis fisierul \"") + numeFisier + QStringLiteral("\", prin ") + serviciu);
    TwDocsClienti::refreshAndReload(master, link);
    form->collapseMenu(expander);
}

} // namespace

void TwDocsClienti::TreeViewItemMenuAvizEdiTrimitereClick()
{
    // Delivery notes check the aviz_client column of the partner's EDI configuration.
    ediTrimitere(this, dmQiv_cl->dsDocClientiAvzC, LinkGridToDataSourcebsDocClientiAvzC, ExpanderMenuAvz,
                 {"aviz_client", "Partenerul nu este configurat pentru trimitere Avize. Partener="});
}

void TwDocsClienti::TreeViewItemMenuFactEdiTrimitereClick()
{
    // Invoices check the fact_client column of the partner's EDI configuration.
    ediTrimitere(this, dmQiv_cl->dsDocClientiFactCI, LinkGridToDataSourcebsDocClientiFactCI, ExpanderMenuFactCI,
                 {"fact_client", "Partenerul nu este configurat pentru trimitere Facturi. Partener="});
}
