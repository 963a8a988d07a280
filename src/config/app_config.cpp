#include "config/app_config.h"

#include "build_settings.h"

namespace travalto {

namespace {

constexpr const char* browser_arguments =
    "--use-fake-ui-for-media-stream "
    "--disable-features=BlockThirdPartyCookies,SameSiteByDefaultCookies,"
    "CookiesWithoutSameSiteMustBeSecure,SchemefulSameSite,TrackingProtection3pcd,"
    "ThirdPartyStoragePartitioning "
    "--autoplay-policy=no-user-gesture-required";

} // namespace

AppConfig config_for_origin(std::string server_origin) {
    AppConfig config;
    config.product_name = "Travalto";
    config.version = build::version;
    config.identifier = "fr.travalto.desktop";
    config.description = "Travalto — application de bureau";
    config.server_origin = std::move(server_origin);
    config.update_endpoint = config.server_origin +
                             "/updates/check.php?target={{target}}&arch={{arch}}"
                             "&version={{current_version}}";
    config.update_info_endpoint = config.server_origin +
                                  "/updates/info.php?target={{target}}&arch={{arch}}"
                                  "&version={{current_version}}";
    config.update_pubkey = build::update_pubkey;
    config.browser_args = browser_arguments;
    config.main_window = WindowConfig{.label = main_window_label,
                                      .title = "Travalto",
                                      .width = 1440,
                                      .height = 900,
                                      .min_width = 1024,
                                      .min_height = 700,
                                      .resizable = true,
                                      .decorations = true,
                                      .devtools = true};
    config.main_window_origins = {config.server_origin};
    config.capability_windows = {main_window_label, incoming_call_label, call_mini_label};
    return config;
}

AppConfig compiled_config() {
    return config_for_origin(build::server_origin);
}

} // namespace travalto
