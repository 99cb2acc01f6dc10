#pragma once

#include "platform/data/FieldLink.h"
#include "platform/ui/DateEdit.h"

namespace ui {

// Links a DateEdit to a Date or DateTime field; a null field shows an empty editor and
// emptying the editor writes null. Writes when the user completes a change.
class DateEditLink : public data::FieldLink
{
    Q_OBJECT
public:
    DateEditLink(DateEdit *edit, data::Dataset *dataset, const QString &fieldName, bool readOnly = false);

protected:
    void showValue(const QVariant &value, const QString &text) override;
    QVariant controlValue() const override;
    void applyReadOnly(bool readOnly) override;

private:
    DateEdit *m_edit;
    QTime m_time; // a date-time field keeps its time of day when only the date is edited
};

DateEditLink *link(DateEdit *edit, data::Dataset *dataset, const QString &fieldName, bool readOnly = false);

} // namespace ui
