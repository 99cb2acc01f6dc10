// The lines panels of the browser ("Adauga articole", line editor, lines filter) and the
// buttons that show the header editors.

#include "database/u_dmQiv_cl.h"
#include "forms/BrowserKit.h"
#include "forms/FilterButton.h"
#include "screens/app/u_mArticolCauta.h"
#include "screens/documents/u_wDocAvzC.h"
#include "screens/documents/u_wDocCmdC.h"
#include "screens/documents/u_wDocFactCI.h"
#include "screens/documents/u_wDocPozAvz.h"
#include "screens/documents/u_wDocPozCmd.h"
#include "screens/documents/u_wDocPozFact.h"
#include "screens/documents/u_wDocsClienti.h"

#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QPushButton>
#include <QToolButton>

// This message is thrown by showLineEditor when the lines list of the current document is closed
// or empty.
const QString TwDocsClienti::msgDocFaraPozitii = QStringLiteral("Document fara pozitii.");

namespace {

// Editors are created at start-up; a process that did not create one (a tool, a test of the
// browser alone) gets it on first use.
template<typename Form>
Form *instance(Form *&global)
{
    // The global pointer is passed by reference, so an editor created here is stored back into it
    // and reused on every later call.
    if (!global)
        global = new Form;
    return global;
}

// Order lines take their VAT from the database; notes and invoices from the selection.
void addArticles(data::Query *lines, bool withProcTva, data::DatasetModel *gridLink)
{
    // browser::addArticles calls this callback with each new line and the article selected for it.
    // When withProcTva is false, the callback does nothing and the line keeps the proc_tva it
    // already has.
    browser::addArticles(lines, gridLink, [withProcTva](data::Dataset &line, const data::Dataset &selected) {
        if (withProcTva)
            line.fieldByName(QStringLiteral("proc_tva")).setValue(selected.fieldByName(QStringLiteral("proc_tva")).value());
    });
}

// The master list must have rows and the lines list must be open and not empty. The editor is then
// shown non-modally, so the browser stays usable while it is open.
void showLineEditor(data::Dataset *master, data::Dataset *lines, QWidget *editor)
{
    TwDocsClienti::requireRows(master);
    if (!lines->active() || lines->isEmpty())
        throw ui::UserError(TwDocsClienti::msgDocFaraPozitii);
    ui::showNonModal(editor);
}

} // namespace

// Order lines are added with withProcTva false.
void TwDocsClienti::Button1Click()
{
    addArticles(dmQiv_cl->dsDocPozClientiCmdC, false, LinkGridToDataSourcebsDocPozClientiCmdC);
}

void TwDocsClienti::Button15Click()
{
    // Delivery-note lines copy proc_tva from the selected article.
    addArticles(dmQiv_cl->dsDocPozClientiAvzC, true, LinkGridToDataSourcebsDocPozClientiAvzC);
}

void TwDocsClienti::Button6Click()
{
    // Invoice lines copy proc_tva from the selected article.
    addArticles(dmQiv_cl->dsDocPozClientiFactCI, true, LinkGridToDataSourcebsDocPozClientiFactCI);
}

void TwDocsClienti::ButtonCmdPozEditClick()
{
    // Each line editor is checked against its own header query and lines query before it is shown.
    showLineEditor(dmQiv_cl->dsDocClientiCmdC, dmQiv_cl->dsDocPozClientiCmdC, instance(wDocPozCmd));
}

void TwDocsClienti::ButtonAvzPozEditClick()
{
    showLineEditor(dmQiv_cl->dsDocClientiAvzC, dmQiv_cl->dsDocPozClientiAvzC, instance(wDocPozAvz));
}

void TwDocsClienti::ButtonFactPozEditClick()
{
    showLineEditor(dmQiv_cl->dsDocClientiFactCI, dmQiv_cl->dsDocPozClientiFactCI, instance(wDocPozFact));
}

void TwDocsClienti::ButtonCmdPozFilterClick()
{
    // Each lines filter gets its own title, its button, the lines grid it filters and the label
    // where the filter is shown.
    showFilterDialog(QStringLiteral("Filtru - Pozitii comanda"), ButtonCmdPozFilter,
                     LinkGridToDataSourcebsDocPozClientiCmdC, LabelFilterFCmdPoz);
}

void TwDocsClienti::ButtonAvzPozFilterClick()
{
    showFilterDialog(QStringLiteral("Filtru - Pozitii aviz"), ButtonAvzPozFilter,
                     LinkGridToDataSourcebsDocPozClientiAvzC, LabelFilterFAvzPoz);
}

void TwDocsClienti::ButtonFactPozFilterClick()
{
    showFilterDialog(QStringLiteral("Filtru - Pozitii factura"), ButtonFactPozFilter,
                     LinkGridToDataSourcebsDocPozClientiFactCI, LabelFilterFFactPoz);
}

// The header editors are shown without any check that the list has rows.
void TwDocsClienti::ButtonCmdEditClick() { ui::showNonModal(instance(wDocCmdC)); }

void TwDocsClienti::ButtonAvzEditClick() { ui::showNonModal(instance(wDocAvzC)); }

void TwDocsClienti::ButtonFactEditClick() { ui::showNonModal(instance(wDocFactCI)); }

void TwDocsClienti::connectLinesActions()
{
    // Every button of the lines panels is wired to its handler here.
    setAction(Button1, [this] { Button1Click(); });
    setAction(Button15, [this] { Button15Click(); });
    setAction(Button6, [this] { Button6Click(); });
    setAction(ButtonCmdPozEdit, [this] { ButtonCmdPozEditClick(); });
    setAction(ButtonAvzPozEdit, [this] { ButtonAvzPozEditClick(); });
    setAction(ButtonFactPozEdit, [this] { ButtonFactPozEditClick(); });
    setAction(ButtonCmdPozFilter, [this] { ButtonCmdPozFilterClick(); });
    setAction(ButtonAvzPozFilter, [this] { ButtonAvzPozFilterClick(); });
    setAction(ButtonFactPozFilter, [this] { ButtonFactPozFilterClick(); });
    setAction(ButtonCmdEdit, [this] { ButtonCmdEditClick(); });
    setAction(ButtonAvzEdit, [this] { ButtonAvzEditClick(); });
    setAction(ButtonFactEdit, [this] { ButtonFactEditClick(); });
}
