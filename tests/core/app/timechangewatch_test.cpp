/*
 * Checks that a jump of the wall clock is told from ordinary passing time by comparing its step
 * with that of the monotonic clock since the previous observation. A changed zone name counts as a
 * change too. The first observation only sets the starting point, and each later one becomes the
 * base for the next.
 */
#include "app/timechangewatch.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeChangeWatchTest, ASecondObservationSeesAClockSetAResumeOrAnotherZone) {
    // What counts is the difference of the two steps, in either direction: 3000 against 1000 is
    // 2000 and tolerated, -59000 against 1000 is -60000 and reported.
    const struct {
        const char* name;
        int64_t wallStep;      // how far the wall clock moved since the first observation
        int64_t monotonicStep; // and the monotonic clock
        const char* zone;
        bool changed;
    } cases[] = {
        {"an ordinary tick", 1000, 1000, "Europe/Berlin", false},
        {"a late tick", 4000, 4000, "Europe/Berlin", false},
        {"drift within the tolerance", 3000, 1000, "Europe/Berlin", false},
        {"the clock set an hour ahead", 3601000, 1000, "Europe/Berlin", true},
        {"the clock set back", -59000, 1000, "Europe/Berlin", true},
        {"a resume after an hour asleep", 3600000, 1000, "Europe/Berlin", true},
        {"another time zone", 1000, 1000, "America/New_York", true},
    };
    for (const auto& c : cases) {
        // A new watch for each row, since the first call must have nothing to compare with.
        CTimeChangeWatch watch;
        const int64_t wall = 1'800'000'000'000, monotonic = 5'000;
        EXPECT_FALSE(watch.Observe(wall, monotonic, "Europe/Berlin")) << c.name;
        EXPECT_EQ(watch.Observe(wall + c.wallStep, monotonic + c.monotonicStep, c.zone), c.changed)
            << c.name;
    }
}

TEST(TimeChangeWatchTest, AChangeIsReportedOnceAndTheNextTickCountsFromIt) {
    CTimeChangeWatch watch;
    watch.Observe(0, 0, "UTC");
    EXPECT_TRUE(watch.Observe(3'600'000, 1'000, "UTC"));
    // Both clocks moved by 1000 since the reported jump. Measured from the first observation it
    // would be 3601000 against 2000, and the jump would be reported again.
    EXPECT_FALSE(watch.Observe(3'601'000, 2'000, "UTC"));
    EXPECT_TRUE(watch.Observe(3'602'000, 3'000, "Asia/Tokyo"));
    EXPECT_FALSE(watch.Observe(3'603'000, 4'000, "Asia/Tokyo"));
}

} // namespace
