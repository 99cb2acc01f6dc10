// One module and one set of reference rows for every test of the binary.

#include "AwbTestSupport.h"

namespace {
const testing::Environment *const kEnv = testing::AddGlobalTestEnvironment(new awbtest::Environment);
}
