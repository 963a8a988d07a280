#include "shell/crm_outage.h"

#include "core/clock.h"
#include "core/shell.h"
#include "logging/log.h"
#include "shell/outage_page.h"
#include "shell/web_window.h"

#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>

#include <algorithm>

namespace travalto {

namespace {

using namespace std::chrono_literals;

constexpr auto first_delay = 5s;
constexpr auto longest_delay = 60s;
// A try that has no answer by then counts as failed.
constexpr auto try_timeout = 15s;

std::chrono::milliseconds delay_after(int failed_tries) {
    std::chrono::milliseconds delay = first_delay;
    for (int i = 1; i < failed_tries && delay < longest_delay; ++i) {
        delay *= 2;
    }
    return std::min<std::chrono::milliseconds>(delay, longest_delay);
}

} // namespace

CrmOutage::CrmOutage(WebWindow& window, Shell& shell)
    : QObject(&window)
    , window_(window)
    , shell_(shell) {}

CrmOutage::~CrmOutage() = default;

void CrmOutage::crm_unreachable(const QUrl& url, const QWebEngineLoadingInfo& failed_load) {
    if (!active()) {
        log_warn(QStringLiteral("CRM injoignable (%1) : page hors connexion affichée")
                     .arg(failed_load.errorString()));
        follow_network();
    }
    failed_url_ = url;
    ++failed_tries_;
    // Not from inside the engine's own notification.
    const QUrl page = outage_page_url(failed_load);
    QTimer::singleShot(0, this, [this, page] { window_.load(page); });
    retry_later(delay_after(failed_tries_), ++round_);
}

void CrmOutage::ended() {
    failed_url_.clear();
    failed_tries_ = 0;
    ++round_;
}

void CrmOutage::retry_now() {
    if (active() && !network_) {
        ++round_;
        ask_server();
    }
}

QCoro::Task<> CrmOutage::retry_later(std::chrono::milliseconds delay, int round) {
    QPointer<CrmOutage> self(this);
    auto sleeping = shell_.clock().sleep_for(delay);
    const bool slept = co_await sleeping;
    if (slept && self && self->round_ == round && self->active() && !self->network_) {
        self->ask_server();
    }
}

void CrmOutage::ask_server() {
    network_ = shell_.network()();
    QNetworkRequest request(failed_url_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(try_timeout).count()));
    QNetworkReply* reply = network_->get(request);
    // Any status is an answer: the server is there. Its body does not matter.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        if (network_ && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            server_asked(true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (network_) {
            server_asked(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
        }
    });
}

void CrmOutage::server_asked(bool answered) {
    // The client goes once its reply's signal has returned.
    network_.release()->deleteLater();
    if (!active()) {
        return;
    }
    if (answered) {
        log_info(
            QStringLiteral("CRM de nouveau joignable : retour à %1").arg(failed_url_.toString()));
        window_.load(failed_url_);
        return;
    }
    ++failed_tries_;
    retry_later(delay_after(failed_tries_), ++round_);
}

void CrmOutage::follow_network() {
    if (following_network_) {
        return;
    }
    following_network_ = true;
    // Where the system has no backend for it, the other tries remain.
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return;
    }
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (reachability == QNetworkInformation::Reachability::Online) {
                    retry_now();
                }
            });
}

} // namespace travalto
