/*
 * Holds the fixed demo sign-in accounts, the in-memory table of session tokens and the Cookie
 * header parser. The accounts never change once built, so lookups take no lock, while each
 * SessionStore method locks its mutex around the shared map.
 */
#include "accounts.h"

#include <openssl/rand.h>

#include <array>
#include <cstdio>

namespace travalto {

const std::vector<DemoAccount>& demo_accounts() {
    // Order matters: second_factor_account() takes index 1, so the account with the TOTP secret
    // must stay second.
    static const std::vector<DemoAccount> accounts{
        {"demo@travalto.fr", "travalto-demo", "Camille Durand", ""},
        {"2fa@travalto.fr", "travalto-demo", "Zoé Martin", std::string(demo_totp_secret)},
    };
    return accounts;
}

// The returned pointer aims into the static list and stays valid while the program runs; it is
// null for an unknown username, and matching is case-sensitive.
const DemoAccount* find_account(std::string_view username) {
    for (const DemoAccount& account : demo_accounts()) {
        if (account.username == username) {
            return &account;
        }
    }
    return nullptr;
}

const DemoAccount& second_factor_account() {
    return demo_accounts()[1];
}

std::string SessionStore::open(const std::string& username) {
    std::array<unsigned char, 24> random{};
    RAND_bytes(random.data(), static_cast<int>(random.size()));
    std::string token;
    for (unsigned char byte : random) {
        // Two hex digits plus the terminating NUL; 24 bytes give a 48-character token.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(byte));
        token += hex;
    }
    std::lock_guard lock(mutex_);
    sessions_[token] = username;
    return token;
}

std::optional<std::string> SessionStore::username_for(const std::string& token) const {
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(token);
    if (it == sessions_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void SessionStore::close(const std::string& token) {
    std::lock_guard lock(mutex_);
    sessions_.erase(token);
}

void SessionStore::clear() {
    std::lock_guard lock(mutex_);
    sessions_.clear();
}

// For "a=1; b=2" and name b, the first pass reads "a=1", the next trims " b=2" to "b=2" and
// returns "2".
std::optional<std::string> cookie_value(std::string_view cookie_header, std::string_view name) {
    std::size_t start = 0;
    while (start < cookie_header.size()) {
        std::size_t end = cookie_header.find(';', start);
        if (end == std::string_view::npos) {
            end = cookie_header.size();
        }
        std::string_view pair = cookie_header.substr(start, end - start);
        while (!pair.empty() && pair.front() == ' ') {
            pair.remove_prefix(1);
        }
        // Splitting at the first '=' keeps later ones in the value.
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
            return std::string(pair.substr(eq + 1));
        }
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace travalto
