/*
 * Helpers for the pick-list windows: opening or refreshing their datasets, building prefix
 * filters, refusing a choice with no current row, closing with OK or Cancel, and making their
 * buttons, lookup actions, filter boxes, grid columns and titles. Each builder sets the object
 * name it is given, and layouts come back without a parent for the caller to place.
 */
#include "forms/FormKit.h"

#include "platform/ui/Messages.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace forms {

void refreshOrOpen(data::Dataset &ds)
{
    if (ds.active())
        ds.refresh();
    else
        ds.open();
}

QString prefixFilter(const QString &column, const QString &typed)
{
    QString literal = typed;
    // A typed quote is doubled: typing it's gives col = 'it''s*'.
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    // The trailing * is what turns the typed text into a prefix match.
    return column + QLatin1String(" = '") + literal + QLatin1String("*'");
}

void setPrefixFilter(data::Dataset &ds, const QString &column, const QString &typed)
{
    // Empty text switches filtering off rather than setting col = '*'.
    if (!typed.isEmpty()) {
        ds.setFilter(prefixFilter(column, typed));
        ds.setFiltered(true);
    } else {
        ds.setFiltered(false);
    }
}

// All three must hold: an open dataset that is not empty still has no row to choose while recNo()
// is 0 or less.
bool hasRow(const data::Dataset &ds) { return ds.active() && !ds.isEmpty() && ds.recNo() > 0; }

void requireRow(const data::Dataset &ds)
{
    if (!hasRow(ds))
        throw ui::UserError(QStringLiteral("Apasati butonul \"Cauta\"."));
}

void okOrCancel(QDialog *dlg, bool hasChoice, const std::function<void()> &handler)
{
    if (!hasChoice) {
        // With nothing to choose the handler never runs, and the dialog closes with Cancel.
        ui::closeWith(dlg, ui::mrCancel);
        return;
    }
    // An empty handler is replaced by a no-op, so acceptWith always has something to call.
    ui::acceptWith(dlg, handler ? handler : [] {}, ui::mrOk);
}

namespace {

// The ellipsis of a lookup button, drawn so that it needs no image file.
QIcon ellipsisIcon()
{
    // Drawn once and kept in a function static; later calls return the same icon.
    static QIcon icon;
    if (icon.isNull()) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 60));
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(3.5 + i * 4.5, 11.0), 1.4, 1.4);
        icon = QIcon(pm);
    }
    return icon;
}

} // namespace

QAction *addLookup(QLineEdit *edit, const char *name, std::function<void()> handler)
{
    auto *a = new QAction(ellipsisIcon(), QStringLiteral("..."), edit);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(QStringLiteral("Cauta"));
    edit->addAction(a, QLineEdit::TrailingPosition);
    // The edit is the connection's context, so the connection ends with the edit.
    QObject::connect(a, &QAction::triggered, edit, ui::guarded(std::move(handler)));
    return a;
}

QPushButton *newButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // It does not become the dialog's default button when it gets the focus, so Enter does not
    // press it.
    b->setAutoDefault(false);
    return b;
}

data::DatasetModel::Column column(const char *field, int width, const char *header)
{
    // The true marks the column read-only; no format is given.
    return {QString::fromLatin1(field), header ? QString::fromLatin1(header) : QString(), {}, true, width};
}

QLineEdit *newFilterEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setPlaceholderText(QStringLiteral("Filter"));
    e->setClearButtonEnabled(true);
    e->setEnabled(false);
    return e;
}

QVBoxLayout *newFilterBox(QWidget *parent, QPushButton *&button, QLabel *&label)
{
    button = newButton(parent, "ButtonFilter", QStringLiteral("Filter"));
    label = new QLabel(QStringLiteral("No filtering..."), parent);
    label->setObjectName(QStringLiteral("LabelFilterF"));
    auto *box = new QVBoxLayout;
    box->setSpacing(2);
    box->addWidget(button);
    box->addWidget(label);
    return box;
}

QHBoxLayout *newOkCancelRow(QDialog *dlg, QPushButton *ok, QPushButton *cancel)
{
    // Only cancel is wired here; ok's click is left to the caller.
    QObject::connect(cancel, &QPushButton::clicked, dlg, [dlg] { ui::closeWith(dlg, ui::mrCancel); });
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QLabel *newTitle(QWidget *parent, const QString &text, qreal scale)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("LabelTitlu"));
    QFont big = l->font();
    // A scale of 1.0 keeps the size; 1.4 turns a 9-point font into 12.6 points.
    if (scale != 1.0)
        big.setPointSizeF(big.pointSizeF() * scale);
    big.setBold(true);
    l->setFont(big);
    return l;
}

} // namespace forms
