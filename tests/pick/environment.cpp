/*
 * Registers the pickers' shared environment with GoogleTest once per binary.
 */
#include "PickTestSupport.h"

namespace {
const auto *g_env = ::testing::AddGlobalTestEnvironment(new picktest::Environment);
}
