#pragma once

#include "database/u_dmAWB.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace data {
class Dataset;
}

// What a shipment of chosen document lines weighs and collects, as the courier dialogs are
// handed it.
namespace awb {

// The courier bills whole kilograms: the weight rounded up to the next whole number. A sum
// that is a whole number but for the float noise of adding (3.9999999999) stays that number.
double greutateInSus(double kg);
// Cash on delivery in bani: rounded to 2 decimals, halves away from zero. An amount written
// with a 5 in the third decimal rounds away from zero even when its binary value lies just below.
double rambursLaBani(double lei);

// The ticked lines of a document's lines still to ship (dmAWB->dsAwbPoz: selectat, scv,
// articol, den_scurta, greutate_poz, ramburs), in the order of the list.
struct LiniiBifate
{
    double greutate = 0; // sum of greutate_poz
    double ramburs = 0;  // sum of ramburs
    std::vector<TdmAWB::LineRef> linii;
    QStringList scv;
    QStringList continut; // den_scurta of each line (the article when it has none)

    bool empty() const { return linii.empty(); }
    QString secvente() const { return scv.join(QStringLiteral(", ")); }      // "2, 5"
    QString denScurtaAgg() const { return continut.join(QStringLiteral(", ")); }
};
// Walks ds from its first row; the current row is back where it was afterwards.
LiniiBifate liniiBifate(data::Dataset *ds);

// The documents ticked (selected) among the rows a list shows (dmAWB->dsDocFaraAwb: data_doc,
// tip_doc, nr_doc), in list order; rows a filter hides are not walked.
std::vector<TdmAWB::DocKey> documenteBifate(data::Dataset *ds);

} // namespace awb
