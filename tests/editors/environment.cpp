/*
 * Registers the editors' shared environment with the test framework.
 */
#include "EditorsTestSupport.h"

namespace {
const auto *g_env = ::testing::AddGlobalTestEnvironment(new edtest::Environment);
}
