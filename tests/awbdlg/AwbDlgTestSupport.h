#pragma once

// The shipment dialogs on the test company database: dmCon (with qiv_gen), dmAWB and the courier
// client, with the reference rows the tests' documents use. Names start with "D-".

#include "AppFixture.h"

#include <QString>

namespace awbdlgtest {

inline void sql(const QString &text) { wqivtest::companySql(text); }
inline QString value(const QString &text) { return wqivtest::companyValue(text); }
void genSql(const QString &text);

// A document of partner `partener` (and work point) from warehouse DM1 with the columns and
// SQL literals given as "col1,col2" / "v1,v2".
void doc(const QString &date, const QString &kind, const QString &nr, const QString &partener,
         const QString &pl = {}, const QString &extraCols = {}, const QString &extraVals = {});
// A line of article D-Art (2 kg, 10 lei + 19% VAT each).
void line(const QString &date, const QString &kind, const QString &nr, int scv, double cant = 1);

} // namespace awbdlgtest
