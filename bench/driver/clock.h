/*
 * Steady-clock helpers: durations as fractional milliseconds, and deadlines a given number of
 * milliseconds from now.
 */
#pragma once

#include <chrono>

namespace bench {

using Clock = std::chrono::steady_clock;
using Time = Clock::time_point;

inline double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

inline Time deadlineIn(int milliseconds)
{
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

} // namespace bench
