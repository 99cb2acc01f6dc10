/*
 * Shared helpers of the document browsers. The require functions stop an action by throwing
 * ui::UserError with a fixed message when a list is null, closed, empty or in edit. The refresh
 * functions reload a dataset together with its grid link. refreshChosen also keeps the cursor on
 * the document it was on, or refuses with a message naming that document. The remaining functions
 * build columns with widths fitted to their field, plus the named buttons, labels, grids,
 * navigators, menu trees and layouts the browsers are assembled from.
 */
#include "forms/BrowserKit.h"

#include "forms/u_mFilterDs.h"

#include "platform/data/Dataset.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/MemTable.h"
#include "platform/ui/Expander.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Navigator.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace browser {

void requireRows(const data::Dataset *ds)
{
    // A null, closed or empty dataset all count as having no rows.
    if (!ds || !ds->active() || ds->isEmpty())
        throw ui::UserError(msgApasatiCauta);
}

void requireNotEditing(const data::Dataset *ds)
{
    // A null dataset passes this check.
    if (ds && ds->isEditing())
        throw ui::UserError(msgComitSauCancel);
}

void requireOpen(const data::Dataset *ds)
{
    // Unlike requireRows, an open but empty list passes.
    if (!ds || !ds->active())
        throw ui::UserError(msgApasatiCautaFilter);
}

void reloadGrid(data::DatasetModel *link)
{
    if (link)
        link->reload();
}

void refreshAndReload(data::Dataset *ds, data::DatasetModel *link)
{
    ds->refresh(); // a closed list stays closed
    reloadGrid(link);
}

void refreshChosen(data::Dataset *master, data::DatasetModel *link, const std::function<void()> &beforeRefusal)
{
    // A closed or empty list has no current key to keep, so it is only refreshed and its grid
    // reloaded.
    if (!master->active() || master->isEmpty()) {
        refreshAndReload(master, link);
        return;
    }
    // The document key is read before the refresh, which may move the cursor. key[0], key[1] and
    // key[2] follow the order of keyFields, and the message below uses them in that order.
    const QStringList keyFields{QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};
    QVariantList key;
    for (const QString &f : keyFields)
        key << master->fieldByName(f).value();
    // Captures by reference, so it tests whatever row is current when it is called, that is, after
    // the refresh.
    auto onChosen = [&] {
        if (master->isEmpty())
            return false;
        for (int i = 0; i < keyFields.size(); ++i)
            if (master->fieldByName(keyFields[i]).value() != key[i])
                return false;
        return true;
    };
    refreshAndReload(master, link);
    // Staying on the same row is checked first, so locate runs only when the refresh moved the
    // cursor off the document.
    if (onChosen() || master->locate(keyFields, key))
        return;
    // Runs only on refusal: after the refresh and grid reload, and just before the throw.
    if (beforeRefusal)
        beforeRefusal();
    throw ui::UserError(QStringLiteral("Documentul ") + key[1].toString() + QStringLiteral(" nr. ") +
                        key[2].toString() + QStringLiteral(" din ") +
                        key[0].toDate().toString(data::shortDateFormat()) +
                        QStringLiteral(" nu mai este in lista: a fost sters sau modificat intre timp."
                                       " Nu s-a modificat nimic."));
}

void openOrRefresh(data::Dataset *ds)
{
    // An open list is refreshed and a closed one is opened, so either way it ends open.
    if (ds->active())
        ds->refresh();
    else
        ds->open();
}

// A width that shows the usual content of the column without cutting it.
int columnWidth(const QString &field, const QString &header)
{
    static const QStringList wide{"partener", "partener_punct_lucru", "adr_livrare_adresa", "adr_livrare_strada",
                                  "adr_livrare_localitate", "adr_livrare_persoana_contact", "obs_txt", "articol",
                                  "detaliu_text", "email_adr", "url_awb_cl", "url_avzc_cl", "url_factc_cl",
                                  "firma_externalizare_stoc", "status", "detaliu_articol"};
    static const QStringList moments{"data_stoc", "data_anulare", "data_inchidere", "data_listare", "data_edi",
                                     "dt_stare_cmd_wms", "wms_data_comanda_livrare", "data_status", "dtwmstrimitere",
                                     "data_anulare_doc"};
    // Listed fields get fixed widths. Other fields grow with the text shown: for example, the
    // header "Nr doc" (6 characters) gives max(60, 6*8+24) = 72.
    if (wide.contains(field))
        return 180;
    if (moments.contains(field))
        return 150;
    const QString shown = header.isEmpty() ? field : header;
    int w = std::max(60, int(shown.size()) * 8 + 24);
    // Dates and prices then get a floor. For example, field data_doc under header "Data" gets 60
    // from its text, raised here to 100; field pret gets at least 110.
    if (field.startsWith(QLatin1String("data_")) || field.startsWith(QLatin1String("dt")))
        w = std::max(w, 100);
    if (field == QLatin1String("pret") || field == QLatin1String("awb") || field.startsWith(QLatin1String("val_mon")))
        w = std::max(w, 110);
    return w;
}

Col c(const char *field, const char *header, bool readOnly, const QString &format)
{
    Col col;
    col.field = QString::fromLatin1(field);
    // A null header is kept empty, and columnWidth then measures the field name instead.
    col.header = header ? QString::fromLatin1(header) : QString();
    col.format = format;
    col.readOnly = readOnly;
    col.width = columnWidth(col.field, col.header);
    return col;
}

Col ro(const char *field, const char *header, const QString &format)
{
    // Same as c, with readOnly forced on.
    return c(field, header, true, format);
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The compose-icon buttons (header and line editors).
QToolButton *iconButton(QWidget *parent, const char *name, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // The button's text is the pencil character U+270E, so the tooltip is the only text describing
    // the action.
    b->setText(QStringLiteral("\u270E"));
    b->setToolTip(tip);
    return b;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLabel *titleLabel(QWidget *parent, const char *name, const QString &text)
{
    QLabel *l = label(parent, name, text);
    QFont f = l->font();
    f.setBold(true);
    // Bold, at 1.2 times the inherited point size.
    f.setPointSizeF(f.pointSizeF() * 1.2);
    l->setFont(f);
    return l;
}

QLabel *filterLabel(QWidget *parent, const char *name)
{
    // Starts out showing noFilteringText().
    QLabel *l = label(parent, name, noFilteringText());
    l->setStyleSheet(QStringLiteral("color: #555"));
    return l;
}

// A grid with its grid link: the columns as given, editable unless the link is read-only.
ui::Grid *grid(QWidget *parent, const char *name, data::DatasetModel *&link, const char *linkName,
               data::Dataset *ds, const QList<Col> &columns, bool readOnly)
{
    // The link is created here, parented to parent, and handed back through link. The grid is made
    // editable exactly when the link is not read-only.
    link = new data::DatasetModel(ds, parent);
    link->setObjectName(QString::fromLatin1(linkName));
    link->setColumns(columns);
    link->setReadOnly(readOnly);
    auto *g = ui::newGrid(parent, name, link, !readOnly);
    // Users may drag the columns into another order.
    g->horizontalHeader()->setSectionsMovable(true);
    return g;
}

ui::Navigator *navigator(QWidget *parent, const char *name, data::Dataset *ds)
{
    auto *n = new ui::Navigator(ds, parent);
    n->setObjectName(QString::fromLatin1(name));
    return n;
}

QTreeWidgetItem *menuItem(QTreeWidget *tree, QTreeWidgetItem *parentItem, const char *name, const QString &text)
{
    auto *item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(tree);
    item->setText(0, text);
    // The item keeps name under Qt::UserRole in column 0, apart from the text shown. With no
    // parentItem, the item goes to the top level of tree.
    item->setData(0, Qt::UserRole, QString::fromLatin1(name));
    return item;
}

// A "Menu" expander holding its tree; starts collapsed.
ui::Expander *menuExpander(QWidget *parent, const char *name, QTreeWidget *&tree, const char *treeName)
{
    auto *e = new ui::Expander(QStringLiteral("Menu"), parent);
    e->setObjectName(QString::fromLatin1(name));
    // The tree lives in the expander's content widget and is handed back to the caller through
    // tree.
    tree = new QTreeWidget(e->contentWidget());
    tree->setObjectName(QString::fromLatin1(treeName));
    tree->setHeaderHidden(true);
    tree->setMinimumWidth(190);
    auto *lay = new QVBoxLayout(e->contentWidget());
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(tree);
    return e;
}

// A row of controls that wraps onto a second line when the window is narrow.
QWidget *hbox(QWidget *parent, const QList<QWidget *> &widgets)
{
    auto *w = new QWidget(parent);
    auto *lay = new ui::FlowLayout(w);
    for (QWidget *x : widgets)
        lay->addWidget(x);
    return w;
}

// A filter button with its label under it.
QWidget *filterBox(QWidget *parent, QPushButton *b, QLabel *l)
{
    auto *w = new QWidget(parent);
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(b);
    lay->addWidget(l);
    return w;
}

QWidget *panel(QWidget *parent, const QString &title, QWidget *bar, QWidget *body)
{
    auto *box = new QGroupBox(title, parent);
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(2);
    if (bar)
        lay->addWidget(bar);
    lay->addWidget(body, 1);
    return box;
}

QSplitter *splitter(Qt::Orientation o, QWidget *parent, std::initializer_list<QWidget *> widgets,
                    std::initializer_list<int> stretch)
{
    auto *s = new QSplitter(o, parent);
    for (QWidget *w : widgets)
        s->addWidget(w);
    int i = 0;
    // Stretch factors go to the widgets by position, and a shorter list leaves the rest at their
    // default. No pane can be collapsed to nothing.
    for (int f : stretch)
        s->setStretchFactor(i++, f);
    s->setChildrenCollapsible(false);
    return s;
}

} // namespace browser
