#include "update/rfc3339.h"

#include <optional>

namespace travalto {
namespace {

class Reader {
public:
    explicit Reader(std::string_view text)
        : text_(text) {}

    std::optional<int> digits(std::size_t count) {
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

int days_in_month(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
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
    if (!second || *second > 60 || (*second == 60 && *minute != 59)) {
        return false;
    }
    if (in.literal('.')) {
        if (!in.at_digit()) {
            return false;
        }
        while (in.at_digit()) {
            (void)in.digits(1);
        }
    }
    if (in.one_of("Zz")) {
        return in.done();
    }
    if (!in.one_of("+-")) {
        return false;
    }
    const auto offset_hour = in.digits(2);
    if (!offset_hour || *offset_hour > 23 || !in.literal(':')) {
        return false;
    }
    const auto offset_minute = in.digits(2);
    return offset_minute && *offset_minute <= 59 && in.done();
}

} // namespace travalto
