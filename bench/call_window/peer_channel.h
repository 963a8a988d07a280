#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace travalto::bench {

// What the bench and the peer's CRM page (/travalto/peer-crm.html, see peer_page.h) say to
// each other through the server: the page asks for the window to open next (a long poll),
// posts a checkpoint before and after each open, and posts the open's figures.
class PeerChannel {
public:
    // Called on the server's thread for each checkpoint ("before", "open"); the page waits for
    // the answer, which is sent when this returns.
    using Checkpoint = std::function<void(const std::string& phase)>;

    void install(httplib::Server& server);

    // For a fresh page: no job, no report, no checkpoint listener.
    void reset();
    void set_checkpoint(Checkpoint checkpoint);
    // The page's next open: {"label", "url", "width", "height"}.
    void send(std::string window_json);
    // The page stops asking; a poll waiting now is answered.
    void finish();
    // The page has asked for a window at least once: it is loaded and waiting.
    bool ready() const;
    // The page's report on the last open, once it has posted it.
    std::optional<std::string> take_report();

private:
    std::string next_job();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Checkpoint checkpoint_;
    std::optional<std::string> job_;
    std::optional<std::string> report_;
    bool finished_ = false;
    bool ready_ = false;
};

} // namespace travalto::bench
