#pragma once

#include "platform/data/Connection.h"

#include "AppFixture.h"

#include <memory>

// A company-database connection for data-layer tests, SSL required as in the application.
inline std::unique_ptr<data::Connection> companyConnection()
{
    auto c = std::make_unique<data::Connection>();
    wqivtest::pointAtCompany(c.get());
    return c;
}
