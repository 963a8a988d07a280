/*
 * Reads version text into numbers and identifier strings, writes it back as text, and orders
 * versions. Parsing is a single forward pass: one position moves through the three numbers, the
 * optional pre-release and the optional build part, and the first error ends it with a message.
 * Comparison works on the stored strings and splits them at their dots on each call. Equality and
 * the newer-than test both rest on that one ordering, so they cannot disagree with it.
 */
#include "update/semver.h"

#include <algorithm>
#include <vector>

namespace travalto {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

std::string describe(char c) {
    // Built in place: GCC 12 warns falsely (-Wrestrict) on "'" + std::string(1, c) at -O2.
    return std::string{'\'', c, '\''};
}

// Good for one parse, since pos_ is not reset. It keeps only a view, so the text must outlive it.
class Parser {
public:
    explicit Parser(std::string_view text)
        : text_(text) {}

    Result<Semver> parse() {
        if (text_.empty()) {
            return fail("empty string, expected a semver version");
        }
        Semver version;
        auto major = number("major version number");
        if (!major) {
            return major.failure();
        }
        version.major = *major;
        if (auto dot = expect_dot("major version number"); !dot) {
            return dot.failure();
        }
        auto minor = number("minor version number");
        if (!minor) {
            return minor.failure();
        }
        version.minor = *minor;
        if (auto dot = expect_dot("minor version number"); !dot) {
            return dot.failure();
        }
        auto patch = number("patch version number");
        if (!patch) {
            return patch.failure();
        }
        version.patch = *patch;

        // The pre-release is tried before the build part. In 1.2.3-a+b the '+' ends the
        // pre-release, while in 1.2.3+a-b the '-' is an ordinary character of the build metadata.
        if (peek() == '-') {
            ++pos_;
            auto pre = identifiers("pre-release identifier", true);
            if (!pre) {
                return pre.failure();
            }
            version.prerelease = std::move(*pre);
        }
        if (peek() == '+') {
            ++pos_;
            auto build = identifiers("build metadata", false);
            if (!build) {
                return build.failure();
            }
            version.build = std::move(*build);
        }
        if (pos_ < text_.size()) {
            // A part that parsed is never empty, so the last non-empty field tells where reading
            // stopped: 1.2.3+a+b fails at the second '+', after the build metadata.
            const char* after = !version.build.empty()        ? "build metadata"
                                : !version.prerelease.empty() ? "pre-release identifier"
                                                              : "patch version number";
            return fail("unexpected character " + describe(text_[pos_]) + " after " + after);
        }
        return version;
    }

private:
    // Returns NUL at the end of the text, which equals none of the characters the callers test
    // for, so they need no bounds check of their own.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    Result<std::uint64_t> number(const char* what) {
        if (pos_ >= text_.size()) {
            return fail(std::string("unexpected end of input while parsing ") + what);
        }
        if (!is_digit(text_[pos_])) {
            return fail("unexpected character " + describe(text_[pos_]) + " while parsing " + what);
        }
        const std::size_t start = pos_;
        std::uint64_t value = 0;
        while (pos_ < text_.size() && is_digit(text_[pos_])) {
            const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
            // Tests before multiplying, because unsigned arithmetic would wrap silently. With
            // value 1844674407370955161 the digit 5 still passes and gives UINT64_MAX; the digit 6
            // lowers the limit to 1844674407370955160 and is refused.
            if (value > (UINT64_MAX - digit) / 10) {
                return fail(std::string("value of ") + what + " exceeds the largest 64-bit number");
            }
            value = value * 10 + digit;
            ++pos_;
        }
        // A lone 0 is valid but 01 is not, so the test waits until the number of digits is known.
        if (text_[start] == '0' && pos_ - start > 1) {
            return fail(std::string("invalid leading zero in ") + what);
        }
        return value;
    }

    Result<void> expect_dot(const char* after) {
        if (pos_ >= text_.size()) {
            return fail(std::string("unexpected end of input after ") + after);
        }
        if (text_[pos_] != '.') {
            return fail("unexpected character " + describe(text_[pos_]) + " after " + after);
        }
        ++pos_;
        return {};
    }

    // Dot-separated, non-empty identifiers of [0-9A-Za-z-]; stops at '+' or
    // at any other character, which the caller reports.
    Result<std::string> identifiers(const char* what, bool numeric_without_leading_zero) {
        const std::size_t start = pos_;
        while (true) {
            const std::size_t id_start = pos_;
            bool all_digits = true;
            while (pos_ < text_.size() && is_identifier_char(text_[pos_])) {
                all_digits = all_digits && is_digit(text_[pos_]);
                ++pos_;
            }
            const std::size_t length = pos_ - id_start;
            // Reached with no identifier character at this position, as in 1.2.3-a..b, 1.2.3-a. or
            // 1.2.3-+b. These count as empty segments; other characters are named in the message.
            if (length == 0) {
                if (pos_ >= text_.size()) {
                    return fail(std::string("empty identifier segment in ") + what);
                }
                if (text_[pos_] == '.' || text_[pos_] == '+') {
                    return fail(std::string("empty identifier segment in ") + what);
                }
                return fail("unexpected character " + describe(text_[pos_]) + " while parsing " +
                            what);
            }
            // Refuses 1.2.3-01 but accepts 1.2.3-0 and 1.2.3-0a, the last being alphanumeric.
            // Build metadata passes false, so 1.2.3+01 is accepted.
            if (numeric_without_leading_zero && all_digits && length > 1 &&
                text_[id_start] == '0') {
                return fail(std::string("invalid leading zero in ") + what);
            }
            if (peek() != '.') {
                break;
            }
            ++pos_;
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// The parts are views into `text` and must not outlive it. Empty text gives no parts rather than
// one empty part, which lets compare_identifiers rank a missing list below a present one by count.
std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    if (text.empty()) {
        return parts;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

bool all_digits(std::string_view id) {
    return std::all_of(id.begin(), id.end(), is_digit);
}

std::strong_ordering compare_text(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

// Numeric identifiers compare by value: shorter (after leading zeros) is
// smaller, equal lengths compare as text. Leading zeros only occur in build
// metadata; there the text breaks the tie so that the order stays total.
std::strong_ordering compare_numeric(std::string_view a, std::string_view b) {
    const auto strip = [](std::string_view s) {
        const auto first = s.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view{} : s.substr(first);
    };
    const auto sa = strip(a);
    const auto sb = strip(b);
    if (sa.size() != sb.size()) {
        // Nothing is converted to an integer, so identifiers too long for 64 bits still compare
        // correctly: 10 is above 9 because it has more digits.
        return sa.size() <=> sb.size();
    }
    if (auto c = compare_text(sa, sb); c != 0) {
        return c;
    }
    // 007 and 7 are equal in value, so the unstripped text decides and 007 comes first. Without
    // this, operator== would call two different build strings equal.
    return compare_text(a, b);
}

// Walks both lists in step and lets the first differing pair decide.
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
    const auto left = split_dots(a);
    const auto right = split_dots(b);
    const std::size_t n = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < n; ++i) {
        const bool ln = all_digits(left[i]);
        const bool rn = all_digits(right[i]);
        std::strong_ordering c = std::strong_ordering::equal;
        if (ln && rn) {
            c = compare_numeric(left[i], right[i]);
        } else if (ln != rn) {
            // Exactly one side is numeric here, and it ranks lower: alpha.1 comes before
            // alpha.beta.
            c = ln ? std::strong_ordering::less : std::strong_ordering::greater;
        } else {
            c = compare_text(left[i], right[i]);
        }
        if (c != 0) {
            return c;
        }
    }
    // All shared positions are equal, so the longer list is the higher one: alpha comes before
    // alpha.1.
    return left.size() <=> right.size();
}

} // namespace

Result<Semver> parse_semver(std::string_view text) {
    const auto first = text.find_first_not_of('v');
    // Every leading 'v' goes, so vv1.2.3 reads as 1.2.3. Text made only of 'v' becomes empty and
    // fails with the empty-string message.
    return Parser(first == std::string_view::npos ? std::string_view{} : text.substr(first))
        .parse();
}

std::string to_string(const Semver& version) {
    std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                       std::to_string(version.patch);
    if (!version.prerelease.empty()) {
        text += "-" + version.prerelease;
    }
    if (!version.build.empty()) {
        text += "+" + version.build;
    }
    return text;
}

std::strong_ordering operator<=>(const Semver& a, const Semver& b) {
    if (auto c = a.major <=> b.major; c != 0) {
        return c;
    }
    if (auto c = a.minor <=> b.minor; c != 0) {
        return c;
    }
    if (auto c = a.patch <=> b.patch; c != 0) {
        return c;
    }
    // Must be settled before the identifiers are compared, because compare_identifiers ranks an
    // empty list lowest, while 1.0.0 has to come after 1.0.0-rc.1.
    if (a.prerelease.empty() != b.prerelease.empty()) {
        return a.prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    if (auto c = compare_identifiers(a.prerelease, b.prerelease); c != 0) {
        return c;
    }
    // Build metadata takes part in the order, so 1.0.0+1 and 1.0.0+2 are neither equal nor
    // interchangeable.
    return compare_identifiers(a.build, b.build);
}

bool operator==(const Semver& a, const Semver& b) {
    return (a <=> b) == 0;
}

// Strictly greater: the same version is not newer, but one that differs only by a higher build
// part is.
bool is_newer(const Semver& candidate, const Semver& current) {
    return candidate > current;
}

} // namespace travalto
