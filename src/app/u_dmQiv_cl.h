#pragma once

#include "data/Query.h"

#include <QObject>

// Data module of client documents: the document lists, their details and the independent lists
// other screens use. Every dataset runs on dmCon->conQiv; creating the module opens nothing.
class TdmQiv_cl : public QObject
{
    Q_OBJECT
public:
    explicit TdmQiv_cl(QObject *parent = nullptr);

    // independent lists
    data::Query *dsLogCron; // jobs log, rows from :pDataLog on

private:
    // A query on the company connection, owned by the module, named as its member.
    data::Query *newQuery(const char *name, const QString &sql);
};

extern TdmQiv_cl *dmQiv_cl;
