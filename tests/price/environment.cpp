/*
 * Registers the price Environment so the shared database and dialogs exist before any price test
 * runs.
 */
#include "PriceTestSupport.h"

namespace {
const auto *g_env = ::testing::AddGlobalTestEnvironment(new pricetest::Environment);
}
