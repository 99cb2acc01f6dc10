#pragma once

#include <QObject>
#include <QString>

namespace ui {

// What a tooltip shows of `text`: as typed (a "<b>" in it shows as "<b>", not as markup), within
// the bounds of a message box and saying when it was cut, long words wrapping.
QString plainToolTip(const QString &text);

// Text from outside (a server's reply, a partner's name, a cell) is shown as text, never laid out
// as markup: every label left in Qt's automatic format (which takes anything that looks like
// markup for markup) shows plain text, and a widget's own tooltip shows through plainToolTip
// (the tooltip's window itself is left to lay out the escaped markup plainToolTip writes). A
// label that is meant to show markup says so with setTextFormat(Qt::RichText). Install once on
// the application.
class PlainTextFilter : public QObject
{
    Q_OBJECT
public:
    explicit PlainTextFilter(QObject *parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace ui
