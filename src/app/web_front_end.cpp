#include "app/front_end.h"

#include "calls/call_commands.h"
#include "calls/spare_call_page.h"
#include "core/app_builder.h"
#include "core/plugin.h"
#include "core/shell.h"
#include "page_ops/dialog_operations.h"
#include "page_ops/notification_operations.h"
#include "page_ops/opener_operations.h"
#include "page_ops/os_operations.h"
#include "page_ops/page_operations.h"
#include "page_ops/process_operations.h"
#include "shell/web_engine_plugin.h"
#include "shell/web_host.h"

#include <memory>
#include <optional>

namespace travalto {

namespace {

// What the web front end's features share beside the web engine's host, made in this order
// once the host exists and freed in the reverse order, before the host.
struct WebServices {
    WebServices(Shell& shell, WebHost& host)
        : operations(shell, host)
        , spare_call_page(shell, host) {}

    PageOperations operations;
    SpareCallPage spare_call_page;
};

// The local pages' operations beside the shell's own (their page scripts run in this order),
// the spare call page and the call windows' commands. Registered right after the web engine's
// plug-in, whose host it uses, and so freed before it.
class WebFeatures final : public Plugin {
public:
    explicit WebFeatures(const WebEnginePlugin& engine)
        : engine_(engine) {}

    const char* name() const override { return "page-operations"; }

    Result<void> initialize(Shell& shell) override {
        WebHost& host = engine_.host();
        WebServices& services = services_.emplace(shell, host);
        add_opener_operations(services.operations);
        add_dialog_operations(services.operations);
        add_notification_operations(services.operations);
        add_os_operations(services.operations);
        add_process_operations(services.operations);
        add_call_commands(shell.command_table(), host, services.spare_call_page);
        return {};
    }

    void started(Shell&) override { services_->spare_call_page.keep(); }

private:
    const WebEnginePlugin& engine_;
    std::optional<WebServices> services_;
};

} // namespace

void add_front_end(AppBuilder& builder) {
    auto engine = std::make_unique<WebEnginePlugin>();
    auto features = std::make_unique<WebFeatures>(*engine);
    builder.plugin(std::move(engine));
    builder.plugin(std::move(features));
}

} // namespace travalto
