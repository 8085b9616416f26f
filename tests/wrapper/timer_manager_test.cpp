/*
 * Takes the timer registry through one life: empty, filled, read back by value and as text, then
 * emptied again. The registry is shared through static calls, so the test clears it at both ends.
 */
#include "wrapper/timer_manager.h"

#include <gtest/gtest.h>

namespace {

using perf::TimerManager;

TEST(TimerManager, RegistryLifecycle) {
    TimerManager::free_timers();
    EXPECT_EQ(TimerManager::timer_info(), "All timers:\n");
    EXPECT_EQ(TimerManager::timer_value("never"), -1.0);
    EXPECT_EQ(TimerManager::timer_info(), "All timers:\n");  // looking up registers nothing
    EXPECT_EQ(TimerManager::timer_info("never"), "Timers not found.");

    perf::Timer* b = TimerManager::get_timer("b");
    EXPECT_EQ(TimerManager::get_timer("b"), b);
    b->cost = 1.5;
    TimerManager::get_timer("a")->cost = 0.25;
    EXPECT_EQ(TimerManager::timer_value("b"), 1.5);
    EXPECT_EQ(TimerManager::timer_info("b"), "Timers b cost 1.500000 seconds.\n");
    // The listing is ordered by name, not by creation: "b" was registered first.
    EXPECT_EQ(TimerManager::timer_info(),
              "All timers:\nTimer a cost 0.250000 seconds.\nTimer b cost 1.500000 seconds.\n");

    TimerManager::free_timers();
    EXPECT_EQ(TimerManager::timer_value("b"), -1.0);
    EXPECT_EQ(TimerManager::get_timer("b")->cost, 0.0);
    TimerManager::free_timers();
}

}  // namespace
