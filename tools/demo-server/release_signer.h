#pragma once

#include "common/result.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace travalto {

struct SignatureVariant {
    std::string version; // without leading 'v'
    bool other_key = false;
    bool tamper_trusted_comment = false;
    bool legacy = false; // minisign -l: algorithm Ed over the whole file
};

// Signs copies of the demo installer with the minisign tool, once per variant.
class ReleaseSigner {
public:
    static Result<std::unique_ptr<ReleaseSigner>> create(const std::filesystem::path& installer,
                                                         const std::filesystem::path& secret_key,
                                                         const std::filesystem::path& state_dir);

    // The text of the .minisig file for this variant.
    Result<std::string> signature_file(const SignatureVariant& variant);
    const std::string& installer_bytes() const { return installer_bytes_; }
    std::filesystem::path other_public_key() const {
        return state_dir_ / "other-key" / "minisign.pub";
    }

    static std::string installer_file_name(const std::string& version);

private:
    ReleaseSigner(std::string bytes, std::filesystem::path secret_key,
                  std::filesystem::path state_dir);

    std::string installer_bytes_;
    std::filesystem::path secret_key_;
    std::filesystem::path state_dir_;
    std::mutex mutex_;
    std::map<std::string, std::string> cache_;
};

} // namespace travalto
