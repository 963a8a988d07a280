/*
 * Orders two version texts by semantic-version precedence. Each text is stripped of its prefix and
 * build metadata, then parsed into three numbers and a list of pre-release identifiers; a failure
 * in either text ends the comparison with nullopt. The numbers decide first, and the identifiers
 * matter only when all three are equal.
 */
#include "version_order.h"

#include <charconv>
#include <vector>

namespace travalto {

namespace {

struct Parsed {
    unsigned long long major = 0;
    unsigned long long minor = 0;
    unsigned long long patch = 0;
    // Owned strings, because the text that parse() cuts them from is a local that dies on return.
    std::vector<std::string> pre;
};

bool all_digits(std::string_view s) {
    if (s.empty()) {
        return false;
    }
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::optional<unsigned long long> number(std::string_view s) {
    // A lone "0" passes but "01" does not. Values too large for the type also give nullopt,
    // through the from_chars error below.
    if (!all_digits(s) || (s.size() > 1 && s.front() == '0')) {
        return std::nullopt;
    }
    unsigned long long value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = s.find(sep, start);
        // Empty parts are kept, so "1..2" gives three parts and an empty input gives one. parse()
        // relies on this to reject stray dots and a bare trailing dash.
        parts.push_back(s.substr(start, at == std::string_view::npos ? s.npos : at - start));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

std::optional<Parsed> parse(std::string_view text) {
    const std::string stripped = strip_version_prefix(text);
    std::string_view rest = stripped;
    // Build metadata must go before the dash search, since it may hold a dash itself: "1.0.0+a-b"
    // has no pre-release part.
    if (const std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        rest = rest.substr(0, plus);
    }
    Parsed out;
    // Only the first dash separates; later ones stay inside identifiers, so "1.0.0-x-y.2" yields
    // "x-y" and "2".
    if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        for (std::string_view id : split(rest.substr(dash + 1), '.')) {
            if (id.empty()) {
                return std::nullopt;
            }
            out.pre.emplace_back(id);
        }
        rest = rest.substr(0, dash);
    }
    const auto core = split(rest, '.');
    if (core.size() != 3) {
        return std::nullopt;
    }
    const auto major = number(core[0]);
    const auto minor = number(core[1]);
    const auto patch = number(core[2]);
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    out.major = *major;
    out.minor = *minor;
    out.patch = *patch;
    return out;
}

template <class T> int three_way(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compare_identifier(const std::string& a, const std::string& b) {
    const bool a_num = all_digits(a);
    const bool b_num = all_digits(b);
    if (a_num && b_num) {
        // Comparing lengths first puts "9" before "10", and working on text means long digit runs
        // can't overflow.
        return a.size() != b.size() ? three_way(a.size(), b.size()) : three_way(a, b);
    }
    if (a_num != b_num) {
        // A numeric identifier ranks below one with other characters, so "1" comes before "alpha".
        return a_num ? -1 : 1;
    }
    return three_way(a, b);
}

} // namespace

std::string strip_version_prefix(std::string_view version) {
    while (!version.empty() && version.front() == 'v') {
        version.remove_prefix(1);
    }
    return std::string(version);
}

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
    const auto pa = parse(a);
    const auto pb = parse(b);
    if (!pa || !pb) {
        return std::nullopt;
    }
    for (int c : {three_way(pa->major, pb->major), three_way(pa->minor, pb->minor),
                  three_way(pa->patch, pb->patch)}) {
        if (c != 0) {
            return c;
        }
    }
    // A version without pre-release identifiers ranks above one with them.
    if (pa->pre.empty() || pb->pre.empty()) {
        // True sorts above false: "1.0.0" against "1.0.0-rc" gives 1, and two plain releases give
        // 0.
        return three_way(pa->pre.empty(), pb->pre.empty());
    }
    for (std::size_t i = 0; i < pa->pre.size() && i < pb->pre.size(); ++i) {
        if (const int c = compare_identifier(pa->pre[i], pb->pre[i]); c != 0) {
            return c;
        }
    }
    // With all shared identifiers equal, the longer list wins: "alpha" comes before "alpha.1".
    return three_way(pa->pre.size(), pb->pre.size());
}

} // namespace travalto
