/*
 * A nullable date editor: a QLineEdit showing m_date in m_format, beside a button that opens a
 * calendar popup built on first need. Typed text is parsed only when editing finishes, while picks
 * in the calendar arrive through picked. Both paths emit userDateChanged only when the value
 * really differs; setDate and setDisplayFormat redraw the box without signalling. m_unreadable
 * marks a refused text until showText rewrites the box, and readDate refuses while it is set.
 */
#include "platform/ui/DateEdit.h"

#include "platform/data/DisplayFormat.h"
#include "platform/ui/Caption.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

namespace ui {

DateEdit::DateEdit(QWidget *parent)
    : QWidget(parent), m_format(data::shortDateFormat()), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    lay->addWidget(m_edit, 1);
    lay->addWidget(m_button);
    m_edit->setObjectName(QStringLiteral("dateText"));
    m_button->setObjectName(QStringLiteral("datePopupButton"));
    m_button->setArrowType(Qt::DownArrow);
    // The button never takes focus, so clicking it leaves the text box focused.
    m_button->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_edit);

    connect(m_edit, &QLineEdit::editingFinished, this, &DateEdit::textFinished);
    connect(m_button, &QToolButton::clicked, this, &DateEdit::showPopup);
    // m_date starts null, so the box starts empty.
    showText();
}

// Runs once; later calls return at once. The Qt::Popup frame is watched by eventFilter for
// popupClosed. Both clicked and activated feed picked, so a double-click calls it twice; the
// second call finds the date unchanged and only redraws.
void DateEdit::makePopup()
{
    if (m_popup)
        return;
    m_popup = new QFrame(this, Qt::Popup);
    m_calendar = new QCalendarWidget(m_popup);
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto *popLay = new QHBoxLayout(m_popup);
    popLay->setContentsMargins(0, 0, 0, 0);
    popLay->addWidget(m_calendar);
    m_popup->installEventFilter(this);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::picked);
    connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::picked);
}

QCalendarWidget *DateEdit::calendar()
{
    makePopup();
    return m_calendar;
}

void DateEdit::setDate(const QDate &date)
{
    m_date = date.isValid() ? date : QDate();
    showText();
}

void DateEdit::setDisplayFormat(const QString &format)
{
    // An empty format falls back to the regional default rather than showing dates as empty text.
    m_format = format.isEmpty() ? data::shortDateFormat() : format;
    showText();
}

void DateEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_edit->setReadOnly(readOnly);
    m_button->setEnabled(!readOnly);
}

void DateEdit::showText()
{
    // Each path that rewrites the box (setDate, a format change, an accepted text, a pick) ends a
    // refusal here.
    m_unreadable = false;
    m_edit->setText(m_date.isValid() ? m_date.toString(m_format) : QString());
}

// Blank text is a valid empty date (ok true, null result). The formats are tried in order and the
// first valid parse wins; "31.02.2024" fails every one, so ok is false.
QDate DateEdit::parse(const QString &text, bool *ok) const
{
    const QString t = text.trimmed();
    *ok = true;
    if (t.isEmpty())
        return {};
    for (const QString &f : {m_format, data::shortDateFormat(), QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd.MM.yyyy"),
                             QStringLiteral("d.M.yyyy")}) {
        const QDate d = QDate::fromString(t, f);
        if (d.isValid())
            return d;
    }
    *ok = false;
    return {};
}

void DateEdit::textFinished()
{
    // A read-only box ignores finished edits.
    if (m_readOnly)
        return;
    bool ok = false;
    const QDate d = parse(m_edit->text(), &ok);
    if (!ok) {
        // the value stays; the text stays too, for the user to correct
        m_unreadable = true;
        showError(refusal());
        return;
    }
    // Computed before the assignment, so the signal fires only on a real change. showText always
    // runs, so an accepted text such as "2024-03-05" is rewritten in the display format.
    const bool changed = d != m_date;
    m_date = d;
    showText();
    if (changed)
        emit userDateChanged(m_date);
}

QString DateEdit::refusal() const
{
    // Names the box through captionOf and shows the expected format in lower case, for example
    // "dd.mm.yyyy".
    return QStringLiteral("Caseta \"%1\": \"%2\" nu este o data valida (%3).")
        .arg(captionOf(this), m_edit->text().trimmed(), m_format.toLower());
}

QDate DateEdit::readDate() const
{
    // also a text typed and not yet finished (an action started by a shortcut): what the user
    // sees in the box is what the action uses, or it is refused
    bool ok = false;
    // Parses the current text rather than using m_date, and changes nothing. The date returned may
    // therefore differ from date() while an edit is unfinished.
    const QDate typed = parse(m_edit->text(), &ok);
    if (m_unreadable || !ok)
        throw UserError(refusal());
    return typed;
}

void DateEdit::picked(const QDate &date)
{
    // The popup closes on every pick, even when the pick is then ignored.
    hidePopup();
    if (m_readOnly || !date.isValid())
        return;
    if (date == m_date) {
        showText(); // a refused text in the box gives way to the day picked
        return;
    }
    m_date = date;
    showText();
    emit userDateChanged(m_date);
}

void DateEdit::showPopup()
{
    if (m_readOnly)
        return;
    makePopup();
    // An empty box opens the calendar on today.
    m_calendar->setSelectedDate(m_date.isValid() ? m_date : QDate::currentDate());
    m_popup->adjustSize();
    // The popup goes just below the box. If it would pass the bottom of the screen's available
    // area, it goes above the box. x is clamped so the right edge stays on screen: with the area
    // spanning 0 to 1919, a 300-wide popup at 1800 moves to 1619. The std::max keeps clamp's upper
    // bound no lower than its lower bound, so a popup wider than the screen sits at the left edge.
    QPoint pos = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        if (pos.y() + m_popup->height() > avail.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        pos.setX(std::clamp(pos.x(), avail.left(), std::max(avail.left(), avail.right() - m_popup->width())));
    }
    m_popup->move(pos);
    m_popup->show();
    m_calendar->setFocus();
}

void DateEdit::hidePopup()
{
    if (m_popup)
        m_popup->hide();
}

bool DateEdit::isPopupVisible() const { return m_popup && m_popup->isVisible(); }

bool DateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Any hide of the popup counts (a pick, Escape, or a click outside). The event is never
    // consumed.
    if (m_popup && watched == m_popup && event->type() == QEvent::Hide)
        emit popupClosed();
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
