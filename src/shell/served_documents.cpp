#include "shell/served_documents.h"

#include "shell/access.h"
#include "shell/web_host.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

#include <algorithm>

namespace travalto {

namespace {

constexpr std::size_t documents_kept = 8;

} // namespace

ServedDocuments::ServedDocuments(QWebEnginePage& page)
    : QObject(&page) {
    connect(&page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) {
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                    loading_ = true;
                } else {
                    load_finished(info);
                }
            });
}

ServedDocuments::Verdict ServedDocuments::verdict(const QString& document) {
    const auto known = std::find_if(documents_.begin(), documents_.end(),
                                    [&](const auto& entry) { return entry.first == document; });
    if (known != documents_.end()) {
        return known->second;
    }
    const Verdict verdict = loading_            ? Verdict::undecided
                            : last_load_served_ ? Verdict::served
                                                : Verdict::not_served;
    remember(document, verdict);
    return verdict;
}

void ServedDocuments::load_finished(const QWebEngineLoadingInfo& info) {
    loading_ = false;
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        last_load_served_ =
            !info.isErrorPage() && url_origin(info.url()) == WebHost::local_origin();
    } else if (info.isErrorPage()) {
        last_load_served_ = false;
    }
    // Otherwise the load made no document (a download, a navigation stopped or refused), and the
    // one before is still there, or made one that a server answered with an error status, which
    // is not at a local address.
    for (auto& [document, verdict] : documents_) {
        if (verdict == Verdict::undecided) {
            verdict = last_load_served_ ? Verdict::served : Verdict::not_served;
        }
    }
    emit decided();
}

void ServedDocuments::remember(const QString& document, Verdict verdict) {
    documents_.emplace_back(document, verdict);
    while (documents_.size() > documents_kept) {
        documents_.pop_front();
    }
}

} // namespace travalto
