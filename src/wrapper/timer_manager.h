// A process-wide registry of named timers for callers that want to account costs by name.
//
// The registry has no lock: callers that use it from several threads serialise their calls.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace perf {

struct Timer {
    int64_t start = 0;
    int64_t stop = 0;
    double cost = 0.0;  // accumulated seconds
    bool running = false;
};

class TimerManager {
public:
    // The timer registered under name; a new zero timer is registered when there is none.
    static Timer* get_timer(std::string name);
    // The named timer's cost in seconds; -1.0 when there is none (nothing is registered).
    static double timer_value(std::string name);
    // "Timers <name> cost <cost> seconds.\n", or "Timers not found." for an unknown name.
    static std::string timer_info(std::string name);
    // "All timers:\n" and one "Timer <name> cost <cost> seconds.\n" line per timer, in name order.
    static std::string timer_info();
    // Deletes every timer and empties the registry.
    static void free_timers();

private:
    static std::map<std::string, std::unique_ptr<Timer>> _s_timers;
};

}  // namespace perf
