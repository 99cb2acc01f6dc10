#pragma once

#include "TestDatabases.h"
#include "data/Connection.h"

#include <memory>

// A company-database connection for data-layer tests, SSL required as in the application.
inline std::unique_ptr<data::Connection> companyConnection()
{
    auto &dbs = wqivtest::TestDatabases::instance();
    auto c = std::make_unique<data::Connection>();
    c->setServer(dbs.host());
    c->setPort(dbs.port());
    c->setDatabase(dbs.companyDb());
    c->setUsername(dbs.user());
    c->setPassword(dbs.password());
    c->setSslMode(QStringLiteral("require"));
    return c;
}
