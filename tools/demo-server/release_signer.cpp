/*
 * Produces minisign signatures for one installer held in memory, under whatever version and flaws
 * a SignatureVariant asks for. create() loads the installer, checks that the main key exists and
 * makes a second key pair the first time. signature_file() then writes the installer under a
 * versioned name, runs minisign on it through run_program() and reads the signature text back.
 * Results are cached by variant under a mutex, so a variant signed once is answered from memory
 * until the process ends.
 */
#include "release_signer.h"

#include "run_program.h"

#include <chrono>
#include <fstream>
#include <sstream>

namespace travalto {

namespace {

Result<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail("cannot read " + path.string());
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// A failed open also puts the stream in a failed state, so the one check after the write covers
// both cases.
Result<void> write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        return fail("cannot write " + path.string());
    }
    return {};
}

// Keeps a version text usable as a directory name.
std::string directory_safe(const std::string& text) {
    // Replaces each byte outside the kept set: "2.0.0 beta/1" becomes "2.0.0_beta_1". A multi-byte
    // UTF-8 character gives one underscore per byte.
    std::string out;
    for (char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
        out += keep ? c : '_';
    }
    return out.empty() ? "_" : out;
}

} // namespace

ReleaseSigner::ReleaseSigner(std::string bytes, std::filesystem::path secret_key,
                             std::filesystem::path state_dir)
    : installer_bytes_(std::move(bytes))
    , secret_key_(std::move(secret_key))
    , state_dir_(std::move(state_dir)) {}

std::string ReleaseSigner::installer_file_name(const std::string& version) {
    return "Travalto_Update_v" + version + ".exe";
}

Result<std::unique_ptr<ReleaseSigner>>
ReleaseSigner::create(const std::filesystem::path& installer,
                      const std::filesystem::path& secret_key,
                      const std::filesystem::path& state_dir) {
    auto bytes = read_file(installer);
    if (!bytes) {
        return bytes.failure();
    }
    // The key is only looked up here; minisign first reads it when a variant is signed.
    if (!std::filesystem::is_regular_file(secret_key)) {
        return fail("signing key not found: " + secret_key.string());
    }
    const std::filesystem::path other_dir = state_dir / "other-key";
    std::error_code ec;
    std::filesystem::create_directories(other_dir, ec);
    if (ec) {
        return fail("cannot create " + other_dir.string() + ": " + ec.message());
    }
    // The pair is made once per state directory and reused by later runs, so other_public_key()
    // keeps matching the signatures. -W makes a key without a password, since run_program() gives
    // the tool no terminal input to answer a prompt.
    if (!std::filesystem::exists(other_dir / "minisign.key")) {
        auto generated =
            run_program({"minisign", "-G", "-W", "-f", "-p", (other_dir / "minisign.pub").string(),
                         "-s", (other_dir / "minisign.key").string()});
        if (!generated) {
            return generated.failure();
        }
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<ReleaseSigner>(
        new ReleaseSigner(std::move(bytes).value(), secret_key, state_dir));
}

Result<std::string> ReleaseSigner::signature_file(const SignatureVariant& variant) {
    // Serves as both cache key and directory name, so a field that changes the signature must show
    // up here. Version 2.0.0 with only `legacy` set gives "2.0.0-main-legacy".
    const std::string variant_name = directory_safe(variant.version) +
                                     (variant.other_key ? "-other" : "-main") +
                                     (variant.legacy ? "-legacy" : "-prehashed") +
                                     (variant.tamper_trusted_comment ? "-tampered" : "");
    // Held through the signing itself: concurrent calls for one variant run minisign once, and the
    // others find the cached text.
    std::lock_guard lock(mutex_);
    if (const auto it = cache_.find(variant_name); it != cache_.end()) {
        return it->second;
    }
    const std::filesystem::path dir = state_dir_ / "releases" / variant_name;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        return fail("cannot create " + dir.string() + ": " + ec.message());
    }
    const std::string file_name = installer_file_name(directory_safe(variant.version));
    const std::filesystem::path file = dir / file_name;
    const std::filesystem::path signature = dir / (file_name + ".minisig");
    if (auto written = write_file(file, installer_bytes_); !written) {
        return written.failure();
    }
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The trusted comment, which the signature's second, global signature covers. The "hashed"
    // field is left out for legacy signatures, which sign the file itself and not its hash.
    const std::string comment = "timestamp:" + std::to_string(now) + "\tfile:" + file_name +
                                (variant.legacy ? "" : "\thashed");
    const std::filesystem::path key =
        variant.other_key ? state_dir_ / "other-key" / "minisign.key" : secret_key_;
    std::vector<std::string> argv{"minisign", "-S"};
    if (variant.legacy) {
        argv.emplace_back("-l");
    }
    for (const std::string& arg :
         {std::string("-s"), key.string(), std::string("-m"), file.string(), std::string("-x"),
          signature.string(), std::string("-t"), comment}) {
        argv.push_back(arg);
    }
    if (auto signed_ok = run_program(argv); !signed_ok) {
        return signed_ok.failure();
    }
    auto text = read_file(signature);
    if (!text) {
        return text.failure();
    }
    // The change is made to the text in memory; the .minisig file on disk stays as minisign wrote
    // it. The marker starts with a newline because "untrusted comment: " on the first line
    // contains the same words.
    std::string minisig = std::move(text).value();
    if (variant.tamper_trusted_comment) {
        // The global signature still covers the original comment, so it no longer matches.
        const std::string marker = "\ntrusted comment: ";
        if (const std::size_t at = minisig.find(marker); at != std::string::npos) {
            minisig.insert(at + marker.size(), "modifié ");
        }
    }
    // Reached only on success, so a failed signing is tried again by the next call.
    cache_[variant_name] = minisig;
    return minisig;
}

} // namespace travalto
