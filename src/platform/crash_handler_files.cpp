#include "platform/crash_handler_files.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

namespace travalto {

namespace {

constexpr std::size_t stamp_length = 15;
constexpr std::size_t note_max_bytes = 300;

void put_digits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

bool is_stamp(std::string_view text) {
    if (text.size() < stamp_length || text[8] != '-') {
        return false;
    }
    return std::all_of(text.begin(), text.begin() + 8,
                       [](char c) { return c >= '0' && c <= '9'; }) &&
           std::all_of(text.begin() + 9, text.begin() + stamp_length,
                       [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

CrashStamp crash_stamp(int year, int month, int day, int hour, int minute, int second) {
    CrashStamp stamp{};
    put_digits(stamp.text, year, 4);
    put_digits(stamp.text + 4, month, 2);
    put_digits(stamp.text + 6, day, 2);
    stamp.text[8] = '-';
    put_digits(stamp.text + 9, hour, 2);
    put_digits(stamp.text + 11, minute, 2);
    put_digits(stamp.text + 13, second, 2);
    return stamp;
}

CrashStamp crash_stamp(std::int64_t unix_seconds) {
    constexpr std::int64_t day_seconds = 86'400;
    std::int64_t days = unix_seconds / day_seconds;
    std::int64_t in_day = unix_seconds % day_seconds;
    if (in_day < 0) {
        in_day += day_seconds;
        --days;
    }
    // The civil date of a day count, in the proleptic Gregorian calendar (eras of 400 years).
    const std::int64_t shifted = days + 719'468;
    const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146'096) / 146'097;
    const std::int64_t day_of_era = shifted - era * 146'097;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t month_index = (5 * day_of_year + 2) / 153;
    const std::int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
    const std::int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
    const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return crash_stamp(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
                       static_cast<int>(in_day / 3600), static_cast<int>(in_day / 60 % 60),
                       static_cast<int>(in_day % 60));
}

std::string crash_report_prefix(std::string_view product_name) {
    return std::string(product_name) + "-crash-";
}

std::filesystem::path crash_note_path(const std::filesystem::path& folder,
                                      std::string_view product_name) {
    return folder / (std::string(product_name) + "-crash.note");
}

void prune_crash_reports(const std::filesystem::path& folder, std::string_view product_name,
                         std::size_t keep) {
    const std::string prefix = crash_report_prefix(product_name);
    std::vector<std::filesystem::path> reports;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(error) && name.starts_with(prefix) &&
            is_stamp(std::string_view(name).substr(prefix.size()))) {
            reports.push_back(entry.path());
        }
    }
    if (reports.size() <= keep) {
        return;
    }
    std::sort(reports.begin(), reports.end());
    for (std::size_t i = 0; i + keep < reports.size(); ++i) {
        std::filesystem::remove(reports[i], error);
    }
}

std::optional<std::string> take_crash_note(const std::filesystem::path& folder,
                                           std::string_view product_name) {
    const std::filesystem::path path = crash_note_path(folder, product_name);
    std::string note(note_max_bytes, '\0');
    {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            return std::nullopt;
        }
        file.read(note.data(), static_cast<std::streamsize>(note.size()));
        note.resize(static_cast<std::size_t>(file.gcount()));
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    const auto end = std::find_if(note.begin(), note.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    note.erase(end, note.end());
    return note;
}

} // namespace travalto
