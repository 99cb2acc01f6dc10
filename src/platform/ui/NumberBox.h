#pragma once

#include <QLineEdit>

class QValidator;

namespace ui {

// Reads a number as typed with the regional settings; a point is taken as the decimal
// separator too, and no thousands separator is accepted (a regional "2.500" would read 2500
// while "12.5" reads 12.5). False when the text is no finite number.
bool readNumber(const QString &text, double &out);

// A box that holds a number in a range and shows it in its own format: with `decimals` fixed
// decimals (0: a plain whole number).
//
// A text put in by code (setNumberText, setText) is read as a number at once, brought into
// the range and shown in that format; an empty text, or one that does not read, gives the
// minimum.
//
// Typing is checked instead: a key that cannot belong to a number (a letter, a second decimal
// separator, a decimal too many) is not taken, and the box says why in a tooltip. When the box
// is left or Enter is pressed, a typed number is shown in the box's format; a typed text that
// is no number in the range (a lone "-", a count of 0 where 1 is the least) is refused with a
// message naming the box, and the box goes back to its value. An emptied box gives the
// minimum.
class NumberBox : public QLineEdit
{
    Q_OBJECT
public:
    NumberBox(int decimals, double minimum, double maximum, QWidget *parent = nullptr);

    void setNumberText(const QString &text);
    void setValue(double value);
    double value() const;
    int decimals() const { return m_decimals; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }

    // Why the last typed key or text was refused (empty when nothing was).
    QString lastRefusal() const { return m_lastRefusal; }

    // The text of a number in this box's format.
    QString format(double value) const;

signals:
    // Typed input was refused; reason is what the box told the user.
    void refused(const QString &reason);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void normalize();
    void finishTyping();
    void refuse(const QString &reason, bool asMessage);

    int m_decimals;
    double m_min;
    double m_max;
    double m_value;
    QValidator *m_validator;
    bool m_typed = false;       // the text change under way is the user's typing
    bool m_pendingTyped = false; // typed text not yet taken as the value
    bool m_normalizing = false;
    QString m_lastRefusal;
};

} // namespace ui
