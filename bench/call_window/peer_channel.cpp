#include "peer_channel.h"

#include "peer_page.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace travalto::bench {

using namespace std::chrono_literals;

void PeerChannel::install(httplib::Server& server) {
    server.Get("/travalto/peer-crm.html", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(peer_crm_page(), "text/html; charset=utf-8");
    });
    server.Get("/bench/peer/next", [this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(next_job(), "application/json");
    });
    server.Post("/bench/peer/checkpoint",
                [this](const httplib::Request& req, httplib::Response& res) {
                    const auto body = nlohmann::json::parse(req.body, nullptr, false);
                    if (!body.is_object() || !body.value("phase", nlohmann::json()).is_string()) {
                        res.status = 400;
                        return;
                    }
                    Checkpoint checkpoint;
                    {
                        const std::lock_guard lock(mutex_);
                        checkpoint = checkpoint_;
                    }
                    if (checkpoint) {
                        checkpoint(body["phase"].get<std::string>());
                    }
                    res.status = 204;
                });
    server.Post("/bench/peer/report", [this](const httplib::Request& req, httplib::Response& res) {
        const std::lock_guard lock(mutex_);
        report_ = req.body;
        res.status = 204;
    });
}

// Waits a while for a job so that the page asks again at once when there is none yet.
std::string PeerChannel::next_job() {
    std::unique_lock lock(mutex_);
    ready_ = true;
    changed_.wait_for(lock, 20s, [this] { return job_.has_value() || finished_; });
    if (finished_) {
        return R"({"done":true})";
    }
    if (!job_) {
        return "{}";
    }
    std::string answer = R"({"window":)" + *job_ + "}";
    job_.reset();
    return answer;
}

void PeerChannel::reset() {
    const std::lock_guard lock(mutex_);
    checkpoint_ = {};
    job_.reset();
    report_.reset();
    finished_ = false;
    ready_ = false;
}

void PeerChannel::set_checkpoint(Checkpoint checkpoint) {
    const std::lock_guard lock(mutex_);
    checkpoint_ = std::move(checkpoint);
}

void PeerChannel::send(std::string window_json) {
    {
        const std::lock_guard lock(mutex_);
        job_ = std::move(window_json);
        report_.reset();
    }
    changed_.notify_all();
}

void PeerChannel::finish() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
        checkpoint_ = {};
    }
    changed_.notify_all();
}

bool PeerChannel::ready() const {
    const std::lock_guard lock(mutex_);
    return ready_;
}

std::optional<std::string> PeerChannel::take_report() {
    const std::lock_guard lock(mutex_);
    auto report = std::move(report_);
    report_.reset();
    return report;
}

} // namespace travalto::bench
