#include "AppFixture.h"

namespace {

// Widgets need one QApplication for the whole test binary.
class AppEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { wqivtest::application("test_ui"); }
    void TearDown() override { wqivtest::destroyApplication(); }
};

const auto *g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace
