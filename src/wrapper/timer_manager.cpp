/*
 * Looks timers up by name in one static map: get_timer() adds a missing name, while the queries
 * leave the map as it is.
 */
#include "wrapper/timer_manager.h"

#include <cstdio>

namespace perf {

std::map<std::string, std::unique_ptr<Timer>> TimerManager::_s_timers;

namespace {

std::string formatCost(double cost) {
    char buf[64];
    // Six decimals: a cost of 1.5 becomes "1.500000".
    std::snprintf(buf, sizeof buf, "%f", cost);
    return buf;
}

}  // namespace

Timer* TimerManager::get_timer(std::string name) {
    auto it = _s_timers.find(name);
    if (it != _s_timers.end()) return it->second.get();
    // The pointer stays good while other names are added; free_timers() destroys the timer behind
    // it, so callers must not keep it past that call.
    return _s_timers.emplace(std::move(name), std::make_unique<Timer>()).first->second.get();
}

double TimerManager::timer_value(std::string name) {
    auto it = _s_timers.find(name);
    return it == _s_timers.end() ? -1.0 : it->second->cost;
}

std::string TimerManager::timer_info(std::string name) {
    auto it = _s_timers.find(name);
    if (it == _s_timers.end()) return "Timers not found.";
    return "Timers " + name + " cost " + formatCost(it->second->cost) + " seconds.\n";
}

std::string TimerManager::timer_info() {
    std::string out = "All timers:\n";
    for (const auto& [name, timer] : _s_timers) out += "Timer " + name + " cost " + formatCost(timer->cost) + " seconds.\n";
    return out;
}

void TimerManager::free_timers() {
    _s_timers.clear();
}

}  // namespace perf
