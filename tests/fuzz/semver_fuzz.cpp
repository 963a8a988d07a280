#include "fuzz_check.h"
#include "update/semver.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using travalto::fuzz::as_text;
using travalto::fuzz::split_once;

// Two versions, one per line. Each parsed version must print back as its own text; when both
// parse, their order must agree with a separate reading of the Semantic Versioning 2.0.0
// precedence rules (and, between versions of equal precedence, with the build metadata rule
// that semver.h documents). Since few mutated lines stay versions, the same bytes also spell two
// valid versions from a table of identifiers, which must parse and agree in the same way.
namespace {

std::vector<std::string_view> split_all(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto [head, tail] = split_once(text, separator);
        parts.push_back(head);
        if (head.size() == text.size()) {
            return parts;
        }
        text = tail;
    }
}

struct ReferenceVersion {
    std::vector<std::string_view> core;
    std::vector<std::string_view> prerelease;
    std::vector<std::string_view> build;
};

// `canonical` is a version already known to be valid.
ReferenceVersion split_version(std::string_view canonical) {
    ReferenceVersion version;
    const auto [before_build, build] = split_once(canonical, '+');
    const auto [core, prerelease] = split_once(before_build, '-');
    version.core = split_all(core, '.');
    if (!prerelease.empty()) {
        version.prerelease = split_all(prerelease, '.');
    }
    if (!build.empty()) {
        version.build = split_all(build, '.');
    }
    return version;
}

bool is_numeric(std::string_view id) {
    return std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

// Digits compared by value, whatever their length.
int compare_numbers(std::string_view a, std::string_view b) {
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return sign(a.compare(b));
}

// Identifiers consisting of only digits are compared numerically, the others lexically in ASCII
// sort order; numeric identifiers have lower precedence than the others.
int compare_identifiers(std::string_view a, std::string_view b) {
    const bool a_numeric = is_numeric(a);
    const bool b_numeric = is_numeric(b);
    if (a_numeric && b_numeric) {
        return compare_numbers(a, b);
    }
    if (a_numeric != b_numeric) {
        return a_numeric ? -1 : 1;
    }
    return sign(a.compare(b));
}

// Field by field; a larger set of fields is higher when all the preceding ones are equal.
int compare_lists(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (const int c = compare_identifiers(a[i], b[i]); c != 0) {
            return c;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int precedence(const ReferenceVersion& a, const ReferenceVersion& b) {
    for (std::size_t i = 0; i < 3; ++i) {
        if (const int c = compare_numbers(a.core[i], b.core[i]); c != 0) {
            return c;
        }
    }
    // A pre-release version has lower precedence than the normal version.
    if (a.prerelease.empty() != b.prerelease.empty()) {
        return a.prerelease.empty() ? 1 : -1;
    }
    return compare_lists(a.prerelease, b.prerelease);
}

// Build metadata as semver.h orders it; nothing when it leaves the order open (the same
// number written with different leading zeros, before any difference it decides).
std::optional<int> build_order(const ReferenceVersion& a, const ReferenceVersion& b) {
    for (std::size_t i = 0; i < std::min(a.build.size(), b.build.size()); ++i) {
        if (const int c = compare_identifiers(a.build[i], b.build[i]); c != 0) {
            return c;
        }
        if (a.build[i] != b.build[i]) {
            return std::nullopt;
        }
    }
    return a.build.size() == b.build.size() ? 0 : (a.build.size() < b.build.size() ? -1 : 1);
}

int to_int(std::strong_ordering order) {
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

long pairs_compared = 0;

struct Report {
    ~Report() {
        std::fprintf(stderr,
                     "semver order: %ld pairs of versions checked against the reference order\n",
                     pairs_compared);
    }
} report;

// Spells a valid version from the bytes it takes; past the end it reads zeros.
class VersionSpeller {
public:
    explicit VersionSpeller(std::string_view bytes)
        : bytes_(bytes) {}

    std::string next_version() {
        static constexpr std::string_view numbers[] = {
            "0", "1", "2", "9", "10", "11", "99", "100", "18446744073709551615"};
        static constexpr std::string_view words[] = {"a",  "alpha", "beta", "rc", "-",   "--",
                                                     "0a", "a-1",   "A",    "z",  "x-y", "Z9"};
        static constexpr std::string_view build_words[] = {
            "001", "010", "sha-5114f85", "build", "exp", "0-0", "B"};
        std::string text;
        for (int field = 0; field < 3; ++field) {
            text += (field ? "." : "") + std::string(pick(numbers));
        }
        const auto identifiers = [&](char lead, int count, bool in_build) {
            for (int i = 0; i < count; ++i) {
                text += i ? '.' : lead;
                const bool numeric = take() % 2 == 0;
                text += numeric ? pick(numbers)
                                : (in_build && take() % 2 ? pick(build_words) : pick(words));
            }
        };
        identifiers('-', take() % 4, false);
        identifiers('+', take() % 3, true);
        return text;
    }

private:
    unsigned take() {
        if (bytes_.empty()) {
            return 0;
        }
        const auto byte = static_cast<unsigned char>(bytes_.front());
        bytes_.remove_prefix(1);
        return byte;
    }

    template <std::size_t N> std::string_view pick(const std::string_view (&table)[N]) {
        return table[take() % N];
    }

    std::string_view bytes_;
};

std::optional<travalto::Semver> parse_and_print_back(std::string_view text) {
    const auto parsed = travalto::parse_semver(text);
    if (!parsed.ok()) {
        FUZZ_CHECK(!parsed.error().empty());
        return std::nullopt;
    }
    // The grammar leaves no room for another spelling: the text without its leading 'v's.
    text.remove_prefix(std::min(text.find_first_not_of('v'), text.size()));
    FUZZ_CHECK(travalto::to_string(*parsed) == text);
    return *parsed;
}

void check_pair(const travalto::Semver& a, const travalto::Semver& b) {
    const std::string a_text = travalto::to_string(a);
    const std::string b_text = travalto::to_string(b);
    const int order = to_int(a <=> b);
    FUZZ_CHECK(order == -to_int(b <=> a));
    FUZZ_CHECK((order == 0) == (a_text == b_text));
    FUZZ_CHECK(travalto::is_newer(a, b) == (order > 0));

    const auto ref_a = split_version(a_text);
    const auto ref_b = split_version(b_text);
    const int expected = precedence(ref_a, ref_b);
    if (expected != 0) {
        FUZZ_CHECK(order == expected);
    } else if (const auto by_build = build_order(ref_a, ref_b)) {
        FUZZ_CHECK(order == *by_build);
    }
    ++pairs_compared;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = as_text(data, size);
    const auto [first, second] = split_once(text, '\n');
    const auto a = parse_and_print_back(first);
    const auto b = parse_and_print_back(second);
    if (a && b) {
        check_pair(*a, *b);
    }

    VersionSpeller speller(text);
    const std::string spelled_a = speller.next_version();
    const std::string spelled_b = speller.next_version();
    const auto c = parse_and_print_back(spelled_a);
    const auto d = parse_and_print_back(spelled_b);
    FUZZ_CHECK(c && d);
    check_pair(*c, *d);
    return 0;
}
