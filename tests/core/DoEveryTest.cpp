/*
 * Checks that a periodic timer is due once after its period has passed, and that a zero period is
 * due at once.
 */
#include "zul/core/DoEvery.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

TEST(DoEvery, TrueOncePerPassedPeriod)
{
    DoEvery never(60'000);
    EXPECT_FALSE(never.DoNow());

    DoEvery soon(200);
    EXPECT_FALSE(soon.DoNow());
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_TRUE(soon.DoNow());
    EXPECT_FALSE(soon.DoNow());  // the next period has begun

    DoEvery always(0);
    EXPECT_TRUE(always.DoNow());
}

}  // namespace
