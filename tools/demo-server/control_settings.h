#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <string>

namespace travalto {

struct Redirect {
    std::string location;
    int status = 302;
};

// The switches that tests set through the control API: one JSON object whose
// top-level keys name an endpoint group (`me`, `login`, `info`, `check`, `download`).
class ControlSettings {
public:
    // RFC 7396 merge: a null value removes the key.
    void merge(const nlohmann::json& patch);
    void reset();
    nlohmann::json snapshot() const;
    // The group's object, or an empty object.
    nlohmann::json group(const std::string& name) const;
    // The group's redirect if it still applies; counts it down.
    std::optional<Redirect> take_redirect(const std::string& name);

private:
    mutable std::mutex mutex_;
    nlohmann::json settings_ = nlohmann::json::object();
};

} // namespace travalto
