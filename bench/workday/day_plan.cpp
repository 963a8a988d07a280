#include "day_plan.h"

#include <charconv>
#include <map>

namespace travalto::bench {

namespace {

// True after the cycles where the running count of `total` events over `cycles` steps up:
// exactly `total` of them, evenly spread, the last one after the last cycle.
bool due(int total, int cycles, int cycle) {
    const auto before = static_cast<long long>(cycle - 1) * total / cycles;
    const auto after = static_cast<long long>(cycle) * total / cycles;
    return after > before;
}

} // namespace

Steps steps_after(const DayPlan& plan, int cycle) {
    return {due(plan.reloads, plan.cycles, cycle), due(plan.sign_ins, plan.cycles, cycle),
            due(plan.minimises, plan.cycles, cycle), cycle % plan.update_every == 0,
            due(plan.samples, plan.cycles, cycle)};
}

bool set_plan_option(DayPlan& plan, const std::string& name, const std::string& value) {
    const std::map<std::string, int*> fields{{"--cycles", &plan.cycles},
                                             {"--reloads", &plan.reloads},
                                             {"--sign-ins", &plan.sign_ins},
                                             {"--minimises", &plan.minimises},
                                             {"--update-every", &plan.update_every}};
    const auto field = fields.find(name);
    int parsed = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    if (field == fields.end() || error != std::errc() || end != value.data() + value.size() ||
        parsed < 1) {
        return false;
    }
    *field->second = parsed;
    return true;
}

} // namespace travalto::bench
