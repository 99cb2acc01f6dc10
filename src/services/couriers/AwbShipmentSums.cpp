#include "services/couriers/AwbShipmentSums.h"

#include "platform/data/Dataset.h"

#include <cmath>

namespace awb {

double greutateInSus(double kg)
{
    // Sums of gross weights carry at most a few decimals; what lies beyond the sixth is noise.
    const double clean = std::round(kg * 1e6) / 1e6;
    return std::ceil(clean);
}

double rambursLaBani(double lei)
{
    // 10.005 is stored as 10.00499999...; the nudge, far below a cent, puts it back on its half.
    const double bani = std::abs(lei) * 100.0;
    const double rounded = std::floor(bani + 0.5 + 1e-7) / 100.0;
    return std::signbit(lei) ? -rounded : rounded;
}

namespace {

// Calls visit on every row ds shows whose tick is set, from the first; the current row is put
// back afterwards. A tick still being edited counts.
template<typename F>
void bifate(data::Dataset *ds, const QString &tick, F visit)
{
    ds->checkBrowseMode();
    const int pos = ds->recNo();
    ds->disableControls();
    try {
        for (ds->first(); !ds->eof(); ds->next())
            if (ds->fieldByName(tick).asBoolean())
                visit();
    } catch (...) {
        ds->enableControls();
        throw;
    }
    if (pos > 0)
        ds->setRecNo(pos);
    ds->enableControls();
}

} // namespace

LiniiBifate liniiBifate(data::Dataset *ds)
{
    LiniiBifate out;
    bifate(ds, QStringLiteral("selectat"), [&] {
        out.greutate += ds->fieldByName(QStringLiteral("greutate_poz")).asFloat();
        out.ramburs += ds->fieldByName(QStringLiteral("ramburs")).asFloat();
        const int scv = ds->fieldByName(QStringLiteral("scv")).asInteger();
        const QString articol = ds->fieldByName(QStringLiteral("articol")).asString();
        const QString den = ds->fieldByName(QStringLiteral("den_scurta")).asString();
        // what the line is, so that a line deleted and another added under its number is told apart
        const auto text = [ds](const char *name) {
            const data::Field *f = ds->findField(QString::fromLatin1(name));
            return f ? f->asString() : QString();
        };
        out.linii.push_back({scv, articol, text("cant_text"), text("semn")});
        out.scv << QString::number(scv);
        out.continut << (den.isEmpty() ? articol : den);
    });
    return out;
}

std::vector<TdmAWB::DocKey> documenteBifate(data::Dataset *ds)
{
    std::vector<TdmAWB::DocKey> out;
    bifate(ds, QStringLiteral("selected"), [&] {
        out.push_back({ds->fieldByName(QStringLiteral("data_doc")).asDate(),
                       ds->fieldByName(QStringLiteral("tip_doc")).asString(),
                       ds->fieldByName(QStringLiteral("nr_doc")).asString()});
    });
    return out;
}

} // namespace awb
