/*
 * Paces repeated work: DoNow gives true once the period has passed, then counts the next from that
 * moment.
 */
#include "zul/core/DoEvery.h"

DoEvery::DoEvery(int periodMs)
    : period_(std::chrono::milliseconds(periodMs < 0 ? 0 : periodMs)),
      due_(std::chrono::steady_clock::now() + period_)
{
}

bool DoEvery::DoNow()
{
    auto now = std::chrono::steady_clock::now();
    if (now < due_)
        return false;
    due_ = now + period_;
    return true;
}
