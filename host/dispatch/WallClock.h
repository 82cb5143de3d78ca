// The time of day that date texts are made from (seconds since the epoch; the zone is the process's,
// from TZ). Real time by default; a test fixes it to a moment and steps it, so dates and durations
// written by the app are known in advance. Any thread.
#pragma once

namespace host {

class WallClock
{
public:
    // Seconds since 1970-01-01 00:00:00 UTC, with their fraction.
    static double nowSeconds();
    // Fixes the clock at `epochSeconds` until reset(); it then moves only with advance().
    static void set(double epochSeconds);
    // Moves a fixed clock by `seconds` (a negative step moves it back); a real clock is first fixed at
    // the present moment.
    static void advance(double seconds);
    // Back to real time.
    static void reset();
    static bool isFixed();
};

} // namespace host
