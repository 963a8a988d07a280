/*
 * Checks is_rfc3339_date_time against a small hand-written parser. The parser consumes the text
 * from the front, field by field, and gives up at the first part that does not fit; its verdict is
 * yes, no or undecided, and only the first two are compared.
 */
#include "fuzz_check.h"
#include "update/rfc3339.h"

#include <optional>
#include <string_view>

using travalto::fuzz::as_text;

// The decision must agree with a separate reading of the RFC 3339 date-time grammar, except for
// second 60, whose rule this reading leaves open.
namespace {

// Holds the unread rest of the text. A failed digits() or take() consumes nothing, so another
// alternative can be tried at the same place.
class Reader {
public:
    explicit Reader(std::string_view text)
        : text_(text) {}

    // `count` digits as a number, or nothing.
    std::optional<int> digits(std::size_t count) {
        if (text_.size() < count) {
            return std::nullopt;
        }
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text_[i];
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            // Callers ask for at most four digits, so the value stays within 9999 and cannot
            // overflow.
            value = value * 10 + (c - '0');
        }
        text_.remove_prefix(count);
        return value;
    }

    bool take(std::string_view choices) {
        if (text_.empty() || choices.find(text_.front()) == std::string_view::npos) {
            return false;
        }
        text_.remove_prefix(1);
        return true;
    }

    bool at_end() const { return text_.empty(); }

private:
    std::string_view text_;
};

// 2000 is a leap year, 1900 is not.
bool is_leap_year(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month must already be known to be 1 to 12, since it indexes the table.
int days_in_month(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

bool in_range(std::optional<int> value, int low, int high) {
    return value && *value >= low && *value <= high;
}

// date-fullyear "-" date-month "-" date-mday "T" time-hour ":" time-minute ":" time-second
// [time-secfrac] time-offset, with "T" and "Z" in either case.
std::optional<bool> reference_accepts(std::string_view text) {
    Reader in(text);
    const auto year = in.digits(4);
    if (!year || !in.take("-")) {
        return false;
    }
    const auto month = in.digits(2);
    if (!in_range(month, 1, 12) || !in.take("-")) {
        return false;
    }
    const auto day = in.digits(2);
    // The earlier return on a bad month is what makes this lookup valid.
    if (!in_range(day, 1, days_in_month(*year, *month)) || !in.take("Tt")) {
        return false;
    }
    const auto hour = in.digits(2);
    if (!in_range(hour, 0, 23) || !in.take(":")) {
        return false;
    }
    const auto minute = in.digits(2);
    if (!in_range(minute, 0, 59) || !in.take(":")) {
        return false;
    }
    const auto second = in.digits(2);
    if (!in_range(second, 0, 60)) {
        return false;
    }
    if (in.take(".")) {
        // A point needs at least one digit after it, so "00.Z" is refused; further digits are
        // unlimited.
        if (!in.digits(1)) {
            return false;
        }
        while (in.digits(1)) {
        }
    }
    if (!in.take("Zz")) {
        if (!in.take("+-")) {
            return false;
        }
        const auto offset_hour = in.digits(2);
        if (!in_range(offset_hour, 0, 23) || !in.take(":")) {
            return false;
        }
        if (!in_range(in.digits(2), 0, 59)) {
            return false;
        }
    }
    if (!in.at_end()) {
        return false;
    }
    // Tested last, so that text wrong elsewhere is still a firm no: "2023-02-30T23:59:60Z" is
    // refused for its day, while "2016-12-31T23:59:60Z" is left undecided.
    if (*second == 60) {
        return std::nullopt;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = as_text(data, size);
    const bool accepted = travalto::is_rfc3339_date_time(text);
    // The condition tests whether there is a verdict, not its value, so an expected refusal is
    // compared too.
    if (const auto expected = reference_accepts(text)) {
        FUZZ_CHECK(accepted == *expected);
    }
    return 0;
}
