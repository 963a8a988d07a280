#include "shell/wake_check.h"

#include "core/clock.h"
#include "core/shell.h"
#include "logging/log.h"
#include "platform/process_end.h"
#include "platform/system_resume.h"
#include "shell/crm_outage.h"
#include "shell/page_script.h"
#include "shell/web_window.h"

#include <QPointer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <chrono>
#include <memory>
#include <utility>

namespace travalto {

namespace {

using namespace std::chrono_literals;

constexpr auto answer_deadline = 5s;

} // namespace

WakeCheck::WakeCheck(WebWindow& window, Shell& shell, CrmOutage& outage)
    : QObject(&window)
    , window_(window)
    , shell_(shell)
    , outage_(outage) {
    connect(new SystemResume(this), &SystemResume::resumed, this, [this] {
        if (outage_.active()) {
            outage_.retry_now();
        } else {
            check_page();
        }
    });
}

QCoro::Task<> WakeCheck::check_page() {
    QPointer<WakeCheck> self(this);
    QWebEnginePage* page = window_.page();
    auto answered = std::make_shared<bool>(false);
    const QString answer =
        QStringLiteral("(") + page_script(QStringLiteral("answer")).source + QStringLiteral(")()");
    page->runJavaScript(answer, QWebEngineScript::ApplicationWorld,
                        [answered](const QVariant&) { *answered = true; });
    auto sleeping = shell_.clock().sleep_for(answer_deadline);
    const bool slept = co_await sleeping;
    if (!slept || !self || *answered || self->window_.page() != page) {
        co_return;
    }
    log_warn(QStringLiteral("Reprise après veille : la page principale ne répond pas, "
                            "rechargement"));
    // A page process whose script thread is stuck takes no new document either: it goes first,
    // and the page loads again in a new one.
    self->reload_url_ = page->url();
    if (end_other_process(page->renderProcessPid())) {
        co_return;
    }
    self->reload_url_.clear();
    page->triggerAction(QWebEnginePage::Reload);
}

QUrl WakeCheck::take_ended_page() {
    return std::exchange(reload_url_, QUrl());
}

} // namespace travalto
