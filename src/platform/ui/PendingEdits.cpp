/*
 * Settles the datasets still in edit: box texts are committed, then each dataset in edit is posted
 * or cancelled by the user's answer.
 */
#include "platform/ui/PendingEdits.h"

#include "platform/data/DatasetModel.h"
#include "platform/data/FieldLink.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QPointer>

namespace ui {

QString pendingEditQuestion(const QString &caption)
{
    return QStringLiteral("Modificari nesalvate in \"%1\". Le salvati? (Yes - se salveaza, No - se renunta la ele)")
        .arg(caption);
}

QString windowShowing(const data::Dataset *dataset)
{
    QList<QWidget *> shown = data::FieldLink::controlsOf(dataset);
    // Two passes: a titled window that is visible wins, else any titled window, else the dataset's
    // object name.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *grid = qobject_cast<Grid *>(w); grid && grid->datasetModel()
                                                   && grid->datasetModel()->dataset() == dataset)
            shown << grid;
    // a window in sight names it best
    for (bool visibleOnly : {true, false})
        for (QWidget *w : shown)
            if ((!visibleOnly || w->window()->isVisible()) && !w->window()->windowTitle().isEmpty())
                return w->window()->windowTitle();
    return dataset->objectName();
}

bool settlePendingEdits()
{
    const QList<data::Dataset *> datasets = data::Dataset::all();
    // Everything is committed first, so a value still in a box counts when isEditing is checked
    // below.
    for (data::Dataset *ds : datasets)
        data::FieldLink::commitPending(ds);
    // QPointer makes a dataset destroyed while an earlier one was being settled be skipped rather
    // than touched.
    for (QPointer<data::Dataset> ds : datasets) {
        if (!ds || !ds->isEditing())
            continue;
        if (confirm(pendingEditQuestion(windowShowing(ds)))) {
            // A failed post stops the loop at once, and the datasets after it are not asked about.
            if (!runGuarded([&] { ds->post(); }))
                return false;
        } else {
            runGuarded([&] { ds->cancel(); });
        }
    }
    return true;
}

} // namespace ui
