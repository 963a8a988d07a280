#pragma once

#include <string>
#include <vector>

namespace travalto::bench {

// A working day compressed: call cycles (an incoming call, then the call in progress, each
// window opened, loaded and closed), and spread evenly among them the other steps.
struct DayPlan {
    int cycles = 2000;
    int reloads = 200;
    int sign_ins = 50; // sign-out and sign-in round trips
    int minimises = 500;
    int update_every = 100; // a manual update check every so many cycles
    int samples = 10;       // footprint samples, evenly spread (every 10 %)
};

// What follows call cycle `cycle` (1-based) beside the next cycle.
struct Steps {
    bool reload = false;
    bool sign_in = false;
    bool minimise = false;
    bool update_check = false;
    bool sample = false;
};

Steps steps_after(const DayPlan& plan, int cycle);

// Parses "--name value" pairs of the plan; an unknown name or a value below 1 is an error.
bool set_plan_option(DayPlan& plan, const std::string& name, const std::string& value);

} // namespace travalto::bench
