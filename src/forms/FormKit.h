#pragma once

#include "platform/data/DatasetModel.h"
#include "platform/data/Query.h"

#include <QString>

#include <functional>

class QAction;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// What the small pick-list windows share.
namespace forms {

// Refresh a list that is open (it keeps its filter and current row), open it otherwise.
void refreshOrOpen(data::Dataset &ds);

// A prefix filter on one column as the filter expressions write it: col = 'text*'.
// A quote typed by the user is doubled so the expression stays one string literal.
QString prefixFilter(const QString &column, const QString &typed);

// What a filter box does on each change: text typed → only the rows whose column begins with
// it (prefixFilter), filtering on; box emptied → filtering off. The caller reloads its grid.
void setPrefixFilter(data::Dataset &ds, const QString &column, const QString &typed);

// Whether a list has a current row to choose (open and not empty).
bool hasRow(const data::Dataset &ds);

// For a "Select" whose list the user opens himself: with no row (no search made, nothing
// found) refuses with "Apasati butonul "Cauta"." so the caller never takes an empty choice.
void requireRow(const data::Dataset &ds);

// The OK button of a picker whose list opens by itself: with no row there is nothing to
// choose, so the dialog closes with Cancel and the caller changes nothing; otherwise the
// handler runs and, when it did not fail, the dialog closes with OK.
void okOrCancel(QDialog *dlg, bool hasChoice, const std::function<void()> &handler = {});

// The ellipsis button at the end of a box that opens a pick list; handler runs guarded.
QAction *addLookup(QLineEdit *edit, const char *name, std::function<void()> handler);

// A push button with its object name.
QPushButton *newButton(QWidget *parent, const char *name, const QString &caption);

// A read-only grid column; header empty = the field's name.
data::DatasetModel::Column column(const char *field, int width, const char *header = nullptr);

// The filter box of a list ("Filter" as its prompt), disabled until the list is open.
QLineEdit *newFilterEdit(QWidget *parent, const char *name);

// The "Filter" button (ButtonFilter) with under it the label (LabelFilterF) where the filter
// dialog says which filter is on; returns the two stacked.
QVBoxLayout *newFilterBox(QWidget *parent, QPushButton *&button, QLabel *&label);

// The bottom row of a picker, ok and cancel at the right; cancel closes dlg with Cancel.
QHBoxLayout *newOkCancelRow(QDialog *dlg, QPushButton *ok, QPushButton *cancel);

// The bold caption of a window, "LabelTitlu"; scale enlarges its font.
QLabel *newTitle(QWidget *parent, const QString &text = QString(), qreal scale = 1.0);

} // namespace forms
