#pragma once

// The AWB panels of the documents browser and the multi-document AWB screen on the test company
// database, with the courier fakes of the client tests. One set of instances per binary; rows of
// this binary are named "W-...". Documents are dated relative to today, as the screens' from-dates.

#include "platform/ui/TestSeam.h"

#include "AppFixture.h"

#include <QDate>
#include <QString>

namespace awbactstest {

inline void sql(const QString &text) { wqivtest::companySql(text); }
inline QString value(const QString &text) { return wqivtest::companyValue(text); }

inline QString ago(int days) { return QStringLiteral("current_date - %1").arg(days); }

} // namespace awbactstest
