#pragma once

// The building blocks and conventions the document browsers share (the client documents'
// and the stock documents'): their buttons, grids with grid links, navigators, "Menu"
// expanders with their trees, filter boxes and panels, and the guards and refreshes every
// action of theirs follows.

#include "platform/data/DatasetModel.h"

#include <QList>
#include <QString>
#include <Qt>

#include <functional>
#include <initializer_list>

class QLabel;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace data {
class Dataset;
}
namespace ui {
class Expander;
class Grid;
class Navigator;
} // namespace ui

namespace browser {

using Col = data::DatasetModel::Column;

// ---- fixed guard texts
inline const QString msgApasatiCauta = QStringLiteral("Apasati butonul \"Cauta\".");      // empty list
inline const QString msgApasatiCautaFilter = QStringLiteral("Apasati butonul \"Cauta\""); // list not open
inline const QString msgComitSauCancel = QStringLiteral("Apasati tasta comit sau cancel!");
inline const QString msgDocNegasit = QStringLiteral("Document negasit sau nu se afla in perioada selectata.");
inline const QString msgInCursDeImplementare = QStringLiteral("Functie in curs de implementare.");

// ---- guards: each raises ui::UserError with its text
// "Apasati butonul \"Cauta\"." when ds is closed or has no rows.
void requireRows(const data::Dataset *ds);
// "Apasati tasta comit sau cancel!" while ds's current row is being edited or inserted.
void requireNotEditing(const data::Dataset *ds);
// "Apasati butonul \"Cauta\"" (no full stop) when ds is not open.
void requireOpen(const data::Dataset *ds);

// ---- refreshing
// Off and on: the grid shows the dataset's rows again.
void reloadGrid(data::DatasetModel *link);
// Re-reads ds with its current parameters (a closed list is left closed) and reloads link.
void refreshAndReload(data::Dataset *ds, data::DatasetModel *link);
void openOrRefresh(data::Dataset *ds);
// Refresh before an action on the current document: the list is re-read and reloaded, and the
// current row stays the document the user chose. When that document is no longer in the list
// (deleted or changed by another session meanwhile), beforeRefusal runs (a browser clears its
// status) and the action is refused, so it never falls on a neighbouring row.
void refreshChosen(data::Dataset *master, data::DatasetModel *link, const std::function<void()> &beforeRefusal);

// ---- columns: a width that shows the usual content of the field
int columnWidth(const QString &field, const QString &header);
Col c(const char *field, const char *header = nullptr, bool readOnly = false, const QString &format = {});
Col ro(const char *field, const char *header = nullptr, const QString &format = {});

// ---- controls, each with its object name
QPushButton *button(QWidget *parent, const char *name, const QString &text);
// The compose-icon buttons (header and line editors).
QToolButton *iconButton(QWidget *parent, const char *name, const QString &tip);
QLabel *label(QWidget *parent, const char *name, const QString &text);
QLabel *titleLabel(QWidget *parent, const char *name, const QString &text);
// A filter dialog's label, "No filtering..." at first.
QLabel *filterLabel(QWidget *parent, const char *name);
// A grid with its grid link: the columns as given, editable unless the link is read-only.
ui::Grid *grid(QWidget *parent, const char *name, data::DatasetModel *&link, const char *linkName,
               data::Dataset *ds, const QList<Col> &columns, bool readOnly);
ui::Navigator *navigator(QWidget *parent, const char *name, data::Dataset *ds);
QTreeWidgetItem *menuItem(QTreeWidget *tree, QTreeWidgetItem *parentItem, const char *name, const QString &text);
// A "Menu" expander holding its tree; starts collapsed.
ui::Expander *menuExpander(QWidget *parent, const char *name, QTreeWidget *&tree, const char *treeName);

// ---- layout
// A row of controls that wraps onto a second line when the window is narrow.
QWidget *hbox(QWidget *parent, const QList<QWidget *> &widgets);
// A filter button with its label under it.
QWidget *filterBox(QWidget *parent, QPushButton *b, QLabel *l);
QWidget *panel(QWidget *parent, const QString &title, QWidget *bar, QWidget *body);
QSplitter *splitter(Qt::Orientation o, QWidget *parent, std::initializer_list<QWidget *> widgets,
                    std::initializer_list<int> stretch);

} // namespace browser
