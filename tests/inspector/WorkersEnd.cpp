// Examinations that a test cancels finish on their own threads; the test
// program must not exit, destroying the filters' static factories, under them.
#include <gtest/gtest.h>

#include "zul/core/GThread.h"

namespace
{
class WorkersEnd : public testing::Environment
{
public:
    void TearDown() override { EXPECT_TRUE(GThread::WaitForAllBodies(120000)); }
};

[[maybe_unused]] testing::Environment *const workersEnd = testing::AddGlobalTestEnvironment(new WorkersEnd);
}  // namespace
