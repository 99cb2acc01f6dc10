#pragma once

// The AWB panels of the documents browser and the multi-document AWB screen on the test company
// database, with the courier fakes of the client tests. One set of instances per binary; rows of
// this binary are named "W-...". Documents are dated relative to today, as the screens' from-dates.

#include "platform/ui/TestSeam.h"

#include "AppFixture.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace awbactstest {

inline void sql(const QString &text) { wqivtest::companySql(text); }
inline QString value(const QString &text) { return wqivtest::companyValue(text); }

inline QString ago(int days) { return QStringLiteral("current_date - %1").arg(days); }

// A document list as a dialog is handed it, one "TIP NR: lines" per document ("AVZ_C W-D1: 1,2";
// no lines named: "AVZ_C W-D1"), in list order.
inline QStringList documentLines(const QString &json)
{
    QStringList out;
    for (const QJsonValue &v : QJsonDocument::fromJson(json.toUtf8()).array()) {
        const QJsonObject d = v.toObject();
        QString text = d.value(QStringLiteral("tipDoc")).toString() + u' ' + d.value(QStringLiteral("nrDoc")).toString();
        if (d.value(QStringLiteral("secvente")).isArray()) {
            QStringList lines;
            for (const QJsonValue &l : d.value(QStringLiteral("secvente")).toArray())
                lines << l.toObject().value(QStringLiteral("scv")).toString();
            text += QStringLiteral(": ") + lines.join(u',');
        }
        out << text;
    }
    return out;
}

} // namespace awbactstest
