#include "update/release_manifest.h"

#include "update/rfc3339.h"
#include "update/strict_json.h"
#include "update/update_endpoint.h"

#include <nlohmann/json.hpp>

namespace travalto {
namespace {

Failure decode_error(const std::string& detail) {
    return fail("error decoding release manifest: " + detail);
}

// Reads an optional text; absent and null both mean none.
Result<std::optional<std::string>> optional_text(const nlohmann::json& object,
                                                 const std::string& key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return std::optional<std::string>{};
    }
    if (!it->is_string()) {
        return decode_error("invalid type for `" + key + "`, expected a string");
    }
    return std::optional<std::string>(it->get<std::string>());
}

Result<std::string> version_text(const nlohmann::json& object) {
    const bool has_version = object.contains("version");
    const bool has_name = object.contains("name");
    if (has_version && has_name) {
        return decode_error("duplicate field `version`");
    }
    if (!has_version && !has_name) {
        return decode_error("missing field `version`");
    }
    const auto& value = object.at(has_version ? "version" : "name");
    if (!value.is_string()) {
        return decode_error("invalid type for `version`, expected a string");
    }
    return value.get<std::string>();
}

Result<std::map<std::string, ReleasePlatformEntry>> platform_entries(const nlohmann::json& value) {
    if (!value.is_object()) {
        return decode_error("invalid type for `platforms`, expected an object");
    }
    std::map<std::string, ReleasePlatformEntry> entries;
    for (const auto& [name, entry] : value.items()) {
        if (!entry.is_object()) {
            return decode_error("invalid type for platform `" + name + "`, expected an object");
        }
        auto url = optional_text(entry, "url");
        if (!url) {
            return url.failure();
        }
        auto signature = optional_text(entry, "signature");
        if (!signature) {
            return signature.failure();
        }
        entries.emplace(name, ReleasePlatformEntry{std::move(*url), std::move(*signature)});
    }
    return entries;
}

Result<Release> complete(const ReleaseManifest& manifest, const std::optional<std::string>& url,
                         const std::optional<std::string>& signature) {
    if (!url) {
        return fail("the `url` field was not set on the updater response");
    }
    if (!signature) {
        return fail("the `signature` field was not set on the updater response");
    }
    if (auto secure = check_download_is_https(*url); !secure) {
        return secure.failure();
    }
    return Release{manifest.version, manifest.semver, *url,
                   *signature,       manifest.notes,  manifest.pub_date};
}

} // namespace

Result<ReleaseManifest> decode_release_manifest(std::string_view body) {
    // The manifest, its `platforms` object and each platform entry are
    // records; the values of unknown keys are skipped whatever they hold.
    const auto is_record = [](JsonPath path) {
        return path.empty() || (path.front() == "platforms" && path.size() <= 2);
    };
    auto parsed = parse_strict_json(body, is_record);
    if (!parsed) {
        return decode_error(parsed.error());
    }
    const nlohmann::json& object = *parsed;
    if (!object.is_object()) {
        return decode_error("expected a JSON object");
    }
    ReleaseManifest manifest;

    auto version = version_text(object);
    if (!version) {
        return version.failure();
    }
    auto semver = parse_semver(*version);
    if (!semver) {
        return decode_error("invalid version `" + *version + "`: " + semver.error());
    }
    manifest.semver = std::move(*semver);
    manifest.version = to_string(manifest.semver);

    auto notes = optional_text(object, "notes");
    if (!notes) {
        return notes.failure();
    }
    manifest.notes = std::move(*notes);

    auto pub_date = optional_text(object, "pub_date");
    if (!pub_date) {
        return pub_date.failure();
    }
    if (*pub_date && !is_rfc3339_date_time(**pub_date)) {
        return decode_error("invalid `pub_date` `" + **pub_date +
                            "`, expected an RFC 3339 date-time");
    }
    manifest.pub_date = std::move(*pub_date);

    if (const auto it = object.find("platforms"); it != object.end() && !it->is_null()) {
        auto entries = platform_entries(*it);
        if (!entries) {
            return entries.failure();
        }
        manifest.platforms = std::move(*entries);
    }

    auto url = optional_text(object, "url");
    if (!url) {
        return url.failure();
    }
    manifest.url = std::move(*url);
    auto signature = optional_text(object, "signature");
    if (!signature) {
        return signature.failure();
    }
    manifest.signature = std::move(*signature);
    return manifest;
}

Result<Release> release_for_platform(const ReleaseManifest& manifest,
                                     std::optional<std::string_view> installer_kind) {
    if (!manifest.platforms) {
        return complete(manifest, manifest.url, manifest.signature);
    }
    const auto& platforms = *manifest.platforms;
    const std::string base(kReleasePlatform);
    auto entry = platforms.end();
    if (installer_kind) {
        entry = platforms.find(base + "-" + std::string(*installer_kind));
    }
    if (entry == platforms.end()) {
        entry = platforms.find(base);
    }
    if (entry == platforms.end()) {
        return fail("the platform `" + base + "` was not found in the response `platforms` object");
    }
    return complete(manifest, entry->second.url, entry->second.signature);
}

Result<std::optional<Release>>
release_from_manifest(std::string_view body, std::string_view current,
                      std::optional<std::string_view> installer_kind) {
    auto current_version = parse_semver(current);
    if (!current_version) {
        return fail("invalid current version `" + std::string(current) +
                    "`: " + current_version.error());
    }
    auto manifest = decode_release_manifest(body);
    if (!manifest) {
        return manifest.failure();
    }
    if (!is_newer(manifest->semver, *current_version)) {
        return std::optional<Release>{};
    }
    auto release = release_for_platform(*manifest, installer_kind);
    if (!release) {
        return release.failure();
    }
    return std::optional<Release>(std::move(*release));
}

} // namespace travalto
