/*
 * Turns each recorded request into a JSON object with its method, path, raw query and lower-case
 * headers, and keeps these in an array guarded by a mutex.
 */
#include "request_log.h"

#include <algorithm>
#include <cctype>

namespace travalto {

void RequestLog::record(const httplib::Request& request) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers) {
        std::string key = name;
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The HTTP library files the connection's addresses among the headers.
        if (key == "remote_addr" || key == "remote_port" || key == "local_addr" ||
            key == "local_port") {
            continue;
        }
        // Header names are case-insensitive; repeated headers are joined as HTTP allows.
        if (headers.contains(key)) {
            // "Accept: a" followed by "accept: b" is stored as "accept": "a, b".
            headers[key] = headers[key].get<std::string>() + ", " + value;
        } else {
            headers[key] = value;
        }
    }
    // The query is kept undecoded and without its '?'; a target with no '?' gives an empty string.
    const std::size_t question = request.target.find('?');
    nlohmann::json entry{
        {"method", request.method},
        {"path", request.path},
        {"query", question == std::string::npos ? "" : request.target.substr(question + 1)},
        {"headers", std::move(headers)},
    };
    // The entry is built before locking, so the lock covers just the append.
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

nlohmann::json RequestLog::entries() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock.
    return entries_;
}

void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    // An empty array, not null, so readers still get "[]".
    entries_ = nlohmann::json::array();
}

} // namespace travalto
