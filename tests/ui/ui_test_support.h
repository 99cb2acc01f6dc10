#pragma once

#include "platform/data/MemTable.h"

#include <QTextDocument>
#include <QVariantList>

#include <memory>

// A MemTable with typed columns and rows, open.
inline std::unique_ptr<data::MemTable> makeTable(const std::vector<std::pair<QString, data::FieldType>> &cols,
                                                 const std::vector<QVariantList> &rows)
{
    auto t = std::make_unique<data::MemTable>();
    t->setObjectName(QStringLiteral("mt"));
    for (const auto &[name, type] : cols) {
        data::FieldDef d;
        d.name = name;
        d.type = type;
        t->addFieldDef(d);
    }
    t->open();
    for (const auto &r : rows) {
        t->append();
        for (int c = 0; c < r.size(); ++c)
            t->field(c).setValue(r[c]);
        t->post();
    }
    t->first();
    return t;
}

// What a tooltip's text shows as the tooltip lays it out (markup when it looks like markup), its
// invisible break opportunities aside.
inline QString shownAsText(const QString &tip)
{
    QTextDocument doc;
    if (Qt::mightBeRichText(tip))
        doc.setHtml(tip);
    else
        doc.setPlainText(tip);
    return doc.toPlainText().remove(QChar(0x200B));
}
