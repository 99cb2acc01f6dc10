/*
 * Registers a gentest::Environment with GoogleTest, which then owns it.
 */
#include "GenTestSupport.h"

namespace {
const auto *g_env = ::testing::AddGlobalTestEnvironment(new gentest::Environment);
}
