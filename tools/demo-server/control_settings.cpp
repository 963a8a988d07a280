/*
 * Keeps the test switches in one JSON object that merge() patches and the endpoint readers query
 * by group name. Each method locks the mutex, and the readers return copies, so a caller never
 * holds a reference into shared state.
 */
#include "control_settings.h"

namespace travalto {

void ControlSettings::merge(const nlohmann::json& patch) {
    std::lock_guard lock(mutex_);
    settings_.merge_patch(patch);
    // A patch that is not an object replaces the whole document under merge-patch rules; falling
    // back to an empty object keeps the later find() lookups valid.
    if (!settings_.is_object()) {
        settings_ = nlohmann::json::object();
    }
}

void ControlSettings::reset() {
    std::lock_guard lock(mutex_);
    settings_ = nlohmann::json::object();
}

nlohmann::json ControlSettings::snapshot() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

nlohmann::json ControlSettings::group(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto it = settings_.find(name);
    if (it == settings_.end() || !it->is_object()) {
        return nlohmann::json::object();
    }
    return *it;
}

std::optional<Redirect> ControlSettings::take_redirect(const std::string& name) {
    std::lock_guard lock(mutex_);
    const auto it = settings_.find(name);
    if (it == settings_.end() || !it->is_object()) {
        return std::nullopt;
    }
    nlohmann::json& group = *it;
    const auto to = group.find("redirect_to");
    if (to == group.end() || !to->is_string()) {
        return std::nullopt;
    }
    // redirect_count: how many requests are still redirected (default 1, negative: all).
    const auto count_it = group.find("redirect_count");
    // Without a count, 1 is assumed and 0 is stored below, so only one request is redirected. A
    // count of 2 goes to 1, then 0; a negative count is never changed.
    long long count =
        count_it != group.end() && count_it->is_number_integer() ? count_it->get<long long>() : 1;
    if (count == 0) {
        return std::nullopt;
    }
    if (count > 0) {
        group["redirect_count"] = count - 1;
    }
    Redirect redirect{to->get<std::string>(), 302};
    if (const auto status = group.find("redirect_status");
        status != group.end() && status->is_number_integer()) {
        redirect.status = status->get<int>();
    }
    return redirect;
}

} // namespace travalto
