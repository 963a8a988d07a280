#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <mutex>

namespace travalto {

// Every request outside the control API, in arrival order, for tests to inspect.
class RequestLog {
public:
    void record(const httplib::Request& request);
    nlohmann::json entries() const;
    void clear();

private:
    mutable std::mutex mutex_;
    nlohmann::json entries_ = nlohmann::json::array();
};

} // namespace travalto
