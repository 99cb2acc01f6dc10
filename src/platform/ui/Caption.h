#pragma once

#include <QString>

class QWidget;

namespace ui {

// The caption a user reads next to a box, for messages that name the box: the "caption"
// property when set, else the label of its form-layout row, the label whose buddy it is, or
// the label or check box just before it in its row; marks such as "*", "&" and a trailing
// ":" removed. The object name when nothing labels it.
QString captionOf(const QWidget *widget);

} // namespace ui
