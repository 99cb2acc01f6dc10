#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

namespace ui {

// A date editor that can be empty (null): a text box in the display format with a calendar
// popup. date() is QDate() while empty. Text that is not a date reverts to the last value.
class DateEdit : public QWidget
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    QDate date() const { return m_date; }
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
    QCalendarWidget *calendar() const { return m_calendar; }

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
    void picked(const QDate &date);
    QDate parse(const QString &text, bool *ok) const;

    QDate m_date;
    QString m_format;
    bool m_readOnly = false;
    QLineEdit *m_edit;
    QToolButton *m_button;
    QFrame *m_popup;
    QCalendarWidget *m_calendar;
};

} // namespace ui
