/*
 * Checks a date-time text in one pass from left to right, without building a date value. A cursor
 * over the text hands out fixed-width numbers and single characters, and the check returns false
 * at the first field that is malformed or out of range. The day limit needs the year and month
 * read before it, and second 60 is judged last, once the UTC offset is known.
 */
#include "update/rfc3339.h"

#include <optional>

namespace travalto {
namespace {

// Keeps only a view, so the text must outlive it. A read that fails leaves pos_ where it was.
class Reader {
public:
    explicit Reader(std::string_view text)
        : text_(text) {}

    std::optional<int> digits(std::size_t count) {
        // pos_ never passes the end, so the subtraction cannot wrap.
        if (text_.size() - pos_ < count) {
            return std::nullopt;
        }
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text_[pos_ + i];
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        pos_ += count;
        return value;
    }

    bool literal(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool one_of(std::string_view chars) {
        if (pos_ < text_.size() && chars.find(text_[pos_]) != std::string_view::npos) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool at_digit() const {
        return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9';
    }
    bool done() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// `month` must be 1 to 12, as it indexes the table. 2000 is a leap year (divisible by 400) and
// 1900 is not, so their Februaries have 29 and 28 days.
int days_in_month(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A leap second is inserted at 23:59:60 UTC on the last day of a month; the
// local time shows it wherever the offset puts it (05:29:60+05:30).
bool is_leap_second_slot(int year, int month, int day, int local_minutes, int offset_minutes) {
    constexpr int kMinutesPerDay = 24 * 60;
    // For 05:29:60+05:30 this is 329 - 330 = -1, so the UTC day is the one before; adding 1440
    // gives 1439, which is 23:59.
    const int utc_minutes = local_minutes - offset_minutes;
    int day_shift = 0;
    if (utc_minutes < 0) {
        day_shift = -1;
    } else if (utc_minutes >= kMinutesPerDay) {
        day_shift = 1;
    }
    if (utc_minutes - day_shift * kMinutesPerDay != kMinutesPerDay - 1) {
        return false;
    }
    // The UTC day must be the last of its month.
    switch (day_shift) {
    case -1:
        // UTC is still on the previous day, which ends a month exactly when the local day is the
        // 1st.
        return day == 1;
    case 1:
        return day + 1 == days_in_month(year, month);
    default:
        return day == days_in_month(year, month);
    }
}

} // namespace

bool is_rfc3339_date_time(std::string_view text) {
    Reader in(text);
    const auto year = in.digits(4);
    if (!year || !in.literal('-')) {
        return false;
    }
    const auto month = in.digits(2);
    if (!month || *month < 1 || *month > 12 || !in.literal('-')) {
        return false;
    }
    const auto day = in.digits(2);
    // The month is already known to be valid here, which the lookup of its length needs.
    if (!day || *day < 1 || *day > days_in_month(*year, *month) || !in.one_of("Tt")) {
        return false;
    }
    const auto hour = in.digits(2);
    if (!hour || *hour > 23 || !in.literal(':')) {
        return false;
    }
    const auto minute = in.digits(2);
    if (!minute || *minute > 59 || !in.literal(':')) {
        return false;
    }
    const auto second = in.digits(2);
    if (!second || *second > 60) {
        return false;
    }
    if (in.literal('.')) {
        if (!in.at_digit()) {
            return false;
        }
        // Digits are read one by one and dropped, so a fraction of any length cannot overflow an
        // int.
        while (in.at_digit()) {
            (void)in.digits(1);
        }
    }
    int offset = 0;
    if (!in.one_of("Zz")) {
        int sign = 1;
        if (in.literal('-')) {
            sign = -1;
        } else if (!in.literal('+')) {
            return false;
        }
        const auto offset_hour = in.digits(2);
        if (!offset_hour || *offset_hour > 23 || !in.literal(':')) {
            return false;
        }
        const auto offset_minute = in.digits(2);
        if (!offset_minute || *offset_minute > 59) {
            return false;
        }
        offset = sign * (*offset_hour * 60 + *offset_minute);
    }
    if (!in.done()) {
        return false;
    }
    return *second < 60 || is_leap_second_slot(*year, *month, *day, *hour * 60 + *minute, offset);
}

} // namespace travalto
