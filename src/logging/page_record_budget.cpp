/*
 * Limits page-caused log lines with a byte bucket that refills in proportion to elapsed time, and
 * counts what it refuses. It has no lock of its own; LogSink calls it under its mutex.
 */
#include "logging/page_record_budget.h"

#include <algorithm>
#include <utility>

namespace travalto {

PageRecordBudget::PageRecordBudget(std::size_t capacity, Clock::duration refill_period)
    : capacity_(capacity)
    , refill_period_(refill_period)
    , available_(static_cast<double>(capacity)) {}

bool PageRecordBudget::admit(std::size_t bytes, Clock::time_point now) {
    if (started_ && now > last_refill_) {
        const double elapsed = std::chrono::duration<double>(now - last_refill_).count();
        const double period = std::chrono::duration<double>(refill_period_).count();
        // With the defaults, 36 seconds give back 36 / 3600 * 100000 = 1000 bytes, never beyond
        // the capacity.
        available_ = std::min(static_cast<double>(capacity_),
                              available_ + elapsed / period * static_cast<double>(capacity_));
    }
    started_ = true;
    // Never moves back, so an earlier time point cannot make the same interval refill twice.
    last_refill_ = std::max(last_refill_, now);
    if (static_cast<double>(bytes) <= available_) {
        available_ -= static_cast<double>(bytes);
        return true;
    }
    // A refused line takes nothing from the bucket, so a shorter one may still pass.
    ++omitted_;
    return false;
}

std::uint64_t PageRecordBudget::take_omitted() {
    return std::exchange(omitted_, 0);
}

std::string omitted_page_records_text(std::uint64_t count) {
    return "… " + std::to_string(count) + " messages de la page omis";
}

bool is_page_target(std::string_view target) {
    // Exact names: "webview" must match the category defined in log_operation.cpp.
    return target == "js" || target == "webview";
}

} // namespace travalto
