#pragma once

#include <QDate>
#include <QVariant>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

namespace ui {

// A date editor that can be empty (null): a text box in the display format with a calendar
// popup. date() is QDate() while empty.
//
// Typed text that is no date (31.02.2024) is refused with a message naming the box: the value
// stays what it was and the box keeps the typed text for the user to correct. While it does,
// readDate() refuses too, so that no search runs on a date nobody typed.
class DateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    QDate date() const { return m_date; }
    // The value for an action the user starts: the date the box shows (also one typed and not
    // yet finished); throws ui::UserError naming the box while it holds text that is no date.
    QDate readDate() const;
    // The box holds typed text that is no date (refused, not yet corrected).
    bool holdsUnreadableText() const { return m_unreadable; }
    bool isNull() const { return !m_date.isValid(); }
    // Sets the value without a user-change signal; an invalid date makes it empty.
    void setDate(const QDate &date);
    void clear() { setDate(QDate()); }

    // Default: the regional short date format with a four-digit year.
    void setDisplayFormat(const QString &format);
    QString displayFormat() const { return m_format; }

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *popupButton() const { return m_button; }
    // The calendar of the popup, made on first use (most date boxes are never opened, and a
    // calendar costs more to build than the rest of its screen).
    QCalendarWidget *calendar();

    void showPopup();
    void hidePopup();
    bool isPopupVisible() const;

signals:
    // The user changed the value: typed a date (or emptied the box) and left it or pressed
    // Enter, or picked a day in the calendar.
    void userDateChanged(const QDate &date);
    // The calendar popup closed (by a pick or otherwise).
    void popupClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showText();
    void textFinished();
    QString refusal() const;
    void picked(const QDate &date);
    QDate parse(const QString &text, bool *ok) const;
    void makePopup();

    QDate m_date;
    QString m_format;
    bool m_readOnly = false;
    bool m_unreadable = false;
    QLineEdit *m_edit;
    QToolButton *m_button;
    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
};

// A date for a parameter: null for no date (an empty box).
inline QVariant dateOrNull(const QDate &date) { return date.isValid() ? QVariant(date) : QVariant(); }

} // namespace ui
