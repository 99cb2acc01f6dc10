/*
 * A validator refuses keys that cannot form a number, text set by code is normalized at once
 * through textChanged, and typed text waits in m_pendingTyped until editingFinished, focus-out or
 * Enter runs finishTyping. After construction only setValue changes m_value. refuse either shows a
 * tooltip for a rejected key or shows a message and puts that value back.
 */
#include "platform/ui/NumberBox.h"

#include "platform/ui/Caption.h"
#include "platform/ui/Messages.h"
#include "platform/ui/PlainText.h"

#include <QKeyEvent>
#include <QLocale>
#include <QScopedValueRollback>
#include <QToolTip>
#include <QValidator>

#include <cmath>

namespace ui {

// The regional locale is tried first, then C; isfinite turns away an infinite or NaN reading, so
// true always comes with a finite value.
bool readNumber(const QString &typed, double &out)
{
    const QString text = typed.trimmed();
    QLocale regional;
    QLocale c = QLocale::c();
    regional.setNumberOptions(regional.numberOptions() | QLocale::RejectGroupSeparator);
    c.setNumberOptions(c.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    out = regional.toDouble(text, &ok);
    if (!ok)
        out = c.toDouble(text, &ok);
    return ok && std::isfinite(out);
}

namespace {

// Takes the keys a number of the box can be made of; what is left incomplete (a lone "-", a
// value out of range) is for the box to refuse when the typing ends.
class NumberValidator : public QValidator
{
public:
    NumberValidator(const NumberBox *box) : QValidator(const_cast<NumberBox *>(box)), m_box(box) {}

    // With 2 decimals, "12.34" passes and a third digit after the point is Invalid, so the key is
    // not taken and inputRejected fires. A minus passes only as the first character, and only when
    // the range reaches below zero.
    State validate(QString &input, int &) const override
    {
        const QString text = input.trimmed();
        const QChar regionalPoint = QLocale().decimalPoint().front();
        int points = 0, decimals = 0;
        for (int i = 0; i < text.size(); ++i) {
            const QChar ch = text[i];
            if (ch.isDigit()) {
                if (points)
                    ++decimals;
            } else if (ch == QLatin1Char('.') || ch == regionalPoint) {
                ++points;
            } else if (ch == QLatin1Char('-') && i == 0 && m_box->minimum() < 0) {
            } else {
                return Invalid;
            }
        }
        if (points > (m_box->decimals() > 0 ? 1 : 0) || decimals > m_box->decimals())
            return Invalid;
        if (text.isEmpty())
            return Acceptable;
        double v = 0;
        // A lone "-" or an out-of-range value is Intermediate: it stays in the box, but QLineEdit
        // does not emit editingFinished for it.
        if (!readNumber(text, v) || v < m_box->minimum() || v > m_box->maximum())
            return Intermediate;
        return Acceptable;
    }

private:
    const NumberBox *m_box;
};

} // namespace

// An inverted range collapses to the single value minimum, and negative decimals count as 0.
NumberBox::NumberBox(int decimals, double minimum, double maximum, QWidget *parent)
    : QLineEdit(parent), m_decimals(std::max(0, decimals)), m_min(minimum), m_max(std::max(minimum, maximum)),
      m_value(minimum), m_validator(new NumberValidator(this))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(m_validator);
    connect(this, &QLineEdit::editingFinished, this, &NumberBox::finishTyping);
    connect(this, &QLineEdit::inputRejected, this, [this] {
        refuse(m_decimals > 0 ? QStringLiteral("Caseta \"%1\" primeste doar un numar, cu cel mult %2 zecimale.")
                                    .arg(captionOf(this))
                                    .arg(m_decimals)
                              : QStringLiteral("Caseta \"%1\" primeste doar un numar intreg.").arg(captionOf(this)),
               false);
    });
    // A text put in by code is read at once, so that what the box shows is always what is sent.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_typed = true;
        m_pendingTyped = true;
    });
    // A typed change was marked by textEdited and is let through here. Any other change that is
    // not setValue's own drops the pending flag and is normalized at once.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (std::exchange(m_typed, false) || m_normalizing)
            return;
        m_pendingTyped = false;
        normalize();
    });
    setValue(m_min);
}

void NumberBox::setNumberText(const QString &text)
{
    m_pendingTyped = false;
    QLineEdit::setText(text);
    normalize();
}

QString NumberBox::format(double value) const
{
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    // With 2 decimals, 3.14159 shows as 3.14; with 0, llround turns 2.5 into 3. Group separators
    // are left out so that readNumber, which rejects them, can read the text back.
    return m_decimals > 0 ? loc.toString(value, 'f', m_decimals) : loc.toString(qlonglong(std::llround(value)));
}

void NumberBox::setValue(double value)
{
    // Keeps the textChanged from the setText below from calling normalize again.
    const QScopedValueRollback<bool> guard(m_normalizing, true);
    m_pendingTyped = false;
    // NaN or infinity falls back to the minimum; 150 in [0, 100] is clamped to 100.
    m_value = std::clamp(std::isfinite(value) ? value : m_min, m_min, m_max);
    QLineEdit::setText(format(m_value));
}

double NumberBox::value() const
{
    double v = 0;
    // Reads the text as shown now, which while typing may differ from m_value; unreadable text
    // gives the minimum.
    return readNumber(text(), v) ? std::clamp(v, m_min, m_max) : m_min;
}

void NumberBox::normalize() { setValue(value()); }

void NumberBox::finishTyping()
{
    if (!m_pendingTyped)
        return;
    m_pendingTyped = false;
    const QString typed = text().trimmed();
    double v = 0;
    if (typed.isEmpty()) {
        setValue(m_min);
        return;
    }
    if (!readNumber(typed, v)) {
        refuse(QStringLiteral("Caseta \"%1\": \"%2\" nu este un numar.").arg(captionOf(this), typed), true);
        return;
    }
    // With minimum 1, a typed 0 is refused here, and the box goes back to the value it had before
    // the typing.
    if (v < m_min || v > m_max) {
        refuse(QStringLiteral("Caseta \"%1\": valoarea trebuie sa fie intre %2 si %3.")
                   .arg(captionOf(this), format(m_min), format(m_max)),
               true);
        return;
    }
    setValue(v);
}

void NumberBox::refuse(const QString &reason, bool asMessage)
{
    // Stored and signalled before anything is shown, so a hidden box still reports the refusal.
    m_lastRefusal = reason;
    emit refused(reason);
    if (asMessage) {
        setValue(m_value); // the box keeps the value it had
        showError(reason);
    } else if (isVisible()) {
        QToolTip::showText(mapToGlobal(QPoint(0, height())), plainToolTip(reason), this);
    }
}

void NumberBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // the line edit finishes only acceptable text; an incomplete one is refused here
    if (m_pendingTyped && !hasAcceptableInput())
        finishTyping();
}

void NumberBox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Acceptable text goes on to QLineEdit, which emits editingFinished itself. Incomplete text is
    // finished here, and the key is accepted so that it goes no further.
    if (enter && m_pendingTyped && !hasAcceptableInput()) {
        finishTyping();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace ui
