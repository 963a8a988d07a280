#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace travalto {

struct DemoAccount {
    std::string username;
    std::string password;
    std::string display_name;
    // Base32 TOTP secret; empty when the account has no second factor.
    std::string totp_secret;
};

inline constexpr std::string_view demo_totp_secret = "TRAVALTODEMOTOTPSECRETZOEMARTIN2";

const std::vector<DemoAccount>& demo_accounts();
const DemoAccount* find_account(std::string_view username);
const DemoAccount& second_factor_account();

// Session tokens handed out by a successful sign-in, in memory only.
class SessionStore {
public:
    std::string open(const std::string& username);
    std::optional<std::string> username_for(const std::string& token) const;
    void close(const std::string& token);
    void clear();

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> sessions_;
};

// Value of the cookie `name` in a Cookie request header, if present.
std::optional<std::string> cookie_value(std::string_view cookie_header, std::string_view name);

} // namespace travalto
