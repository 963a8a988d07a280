#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace travalto {

// What pages may take of the log: a bucket of bytes, full at start, that page-caused lines
// (console messages, log.write, refused commands) draw from and that fills again with time.
// The log keeps at most one file of 5,000,000 bytes; without this a page writing in a loop
// would restart it within seconds and push the program's own lines out. With 100,000 bytes
// and 100,000 more an hour, a day of flooding takes at most 2,500,000 bytes.
class PageRecordBudget {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t default_capacity = 100'000;
    static constexpr std::chrono::seconds default_refill_period{3600};

    PageRecordBudget(std::size_t capacity = default_capacity,
                     Clock::duration refill_period = default_refill_period);

    // True when a page-caused line of `bytes` may be written now (it is then counted);
    // false when it must be left out (it is then counted as omitted).
    bool admit(std::size_t bytes, Clock::time_point now);

    // The records left out since the last call, and zero from then on.
    std::uint64_t take_omitted();

private:
    std::size_t capacity_;
    Clock::duration refill_period_;
    double available_;
    Clock::time_point last_refill_{};
    bool started_ = false;
    std::uint64_t omitted_ = 0;
};

// The line that stands for the records left out: "… 1234 messages de la page omis".
std::string omitted_page_records_text(std::uint64_t count);

// The targets under which only pages write: the engine's console messages ("js") and the
// local pages' log.write ("webview").
bool is_page_target(std::string_view target);

} // namespace travalto
