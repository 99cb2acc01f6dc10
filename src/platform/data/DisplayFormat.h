#pragma once

#include "platform/data/Field.h"

#include <QString>
#include <QVariant>

namespace data {

// Text of a value as grids and bound edits show it.
//   numbers: "0.00", "#,##0.00", "0.###", "#,##0" (',' groups, '0' fixed, '#' optional digit)
//   dates and times: Qt patterns such as "dd.MM.yyyy", "dd.MM.yyyy HH:mm"
// With no format: dates as shortDateFormat(), numbers in their shortest form with the regional
// decimal separator, Booleans True/False.
QString formatValue(const QVariant &value, FieldType type, const QString &format = {});

// The one date format of every window: dd.MM.yyyy, whatever the locale.
QString shortDateFormat();

// Reads text typed by the user for a field shown with format; anything not understood is
// passed on as text for the field's own conversion (which reports a bad value).
QVariant parseDisplayText(const QString &text, FieldType type, const QString &format = {});

} // namespace data
