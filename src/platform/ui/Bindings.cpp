/*
 * Binds a DateEdit to a dataset field: showValue fills the editor and remembers any time of day,
 * controlValue builds the value written back when the user changes the date.
 */
#include "platform/ui/Bindings.h"

namespace ui {

DateEditLink::DateEditLink(DateEdit *edit, data::Dataset *dataset, const QString &fieldName, bool readOnly)
    : data::FieldLink(dataset, fieldName, edit, readOnly), m_edit(edit)
{
    connect(edit, &DateEdit::userDateChanged, this, [this] { userChangedAndFinished(); });
    init();
}

void DateEditLink::showValue(const QVariant &value, const QString &)
{
    // Reset first so a date or null value carries no time over from an earlier date-time.
    m_time = QTime(0, 0);
    if (!value.isValid() || value.isNull()) {
        m_edit->setDate(QDate());
    } else if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        m_time = dt.time();
        m_edit->setDate(dt.date());
    } else {
        m_edit->setDate(value.toDate());
    }
}

QVariant DateEditLink::controlValue() const
{
    if (m_edit->isNull())
        return {};
    // Rejoins the kept time, so 14:30 survives a date edit.
    if (fieldType() == data::FieldType::DateTime)
        return QDateTime(m_edit->date(), m_time);
    return m_edit->date();
}

void DateEditLink::applyReadOnly(bool readOnly) { m_edit->setReadOnly(readOnly); }

DateEditLink *link(DateEdit *edit, data::Dataset *dataset, const QString &fieldName, bool readOnly)
{
    return new DateEditLink(edit, dataset, fieldName, readOnly);
}

} // namespace ui
