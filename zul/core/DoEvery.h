// A period timer for loops that do something now and then.
#pragma once

#include <chrono>

class DoEvery
{
public:
    explicit DoEvery(int periodMs);
    // True once the period has passed since construction or since the last
    // time it answered true; it then starts the next period.
    bool DoNow();

private:
    std::chrono::steady_clock::duration period_;
    std::chrono::steady_clock::time_point due_;
};
