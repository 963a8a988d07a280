#include "shell/downloads.h"

#include "core/clock.h"
#include "core/shell.h"
#include "logging/log.h"
#include "platform/toast.h"
#include "platform/web_mark.h"
#include "shell/access.h"
#include "shell/download_name.h"
#include "shell/user_acts.h"
#include "shell/web_host.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <chrono>
#include <optional>

namespace travalto {

namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::system_clock::time_point;

const QString partial_suffix = QStringLiteral(".part");
// The engine writes a download to "<its name>.download", renamed to its name once complete.
const QString engine_suffix = QStringLiteral(".download");

// A press makes the next download of its page the user's for as long: the server may take that
// long to answer an export.
constexpr auto press_lasts = 30s;
// Downloads that no press started: one at a time, then none until this has passed.
constexpr auto automatic_spacing = 1min;

// Falls back to the home directory when the system names no downloads location, and creates the
// folder if it is absent.
QString downloads_folder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    QDir().mkpath(folder);
    return folder;
}

// The origin that made a download at `url`: a blob: or filesystem: address carries it after its
// scheme. A data: address has none, and Qt 6.4 does not say which frame asked for it: the page's
// origin, `page_origin`, is all there is.
QString download_origin(const QUrl& url, const QString& page_origin) {
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("data")) {
        return page_origin;
    }
    if (scheme == QLatin1String("blob") || scheme == QLatin1String("filesystem")) {
        return url_origin(QUrl(url.path()));
    }
    return url_origin(url);
}

// Whether less than `span` has passed since `earlier`; a clock set back makes nothing recent.
bool within(TimePoint earlier, TimePoint now, std::chrono::milliseconds span) {
    return now >= earlier && now - earlier < span;
}

void finish(QWebEngineDownloadRequest* download, const QString& folder, const QString& name,
            const QUrl& referrer) {
    const QString partial = QDir(folder).filePath(download->downloadFileName());
    if (download->state() != QWebEngineDownloadRequest::DownloadCompleted) {
        QFile::remove(partial);
        log_warn(QStringLiteral("Téléchargement interrompu : %1 (%2)")
                     .arg(name, download->interruptReasonString()));
        return;
    }
    // Marked before it takes its final name: the mark goes with the file when it is renamed.
    if (const Result<void> marked = mark_as_downloaded(partial, download->url(), referrer);
        !marked) {
        log_warn(QStringLiteral("Téléchargement non marqué comme venu d'Internet : %1")
                     .arg(QString::fromStdString(marked.error())));
    }
    const QString final_name = free_download_name(name, [&](const QString& candidate) {
        return QFile::exists(QDir(folder).filePath(candidate));
    });
    const QString final_path = QDir(folder).filePath(final_name);
    if (!QFile::rename(partial, final_path)) {
        QFile::remove(partial);
        log_error(QStringLiteral("Téléchargement impossible à enregistrer : %1")
                      .arg(QDir::toNativeSeparators(final_path)));
        return;
    }
    log_info(
        QStringLiteral("Téléchargement terminé : %1").arg(QDir::toNativeSeparators(final_path)));
    show_toast(QStringLiteral("Téléchargement terminé"), final_name);
}

void save(QWebEngineDownloadRequest* download) {
    const QString folder = downloads_folder();
    const QString name = safe_download_name(download->suggestedFileName());
    // The final name is chosen once the file is complete; until then it has a name of its own
    // that no finished download ever has, short enough for the engine's suffix.
    QString partial = free_download_name(
        name,
        [&](const QString& candidate) {
            return QFile::exists(QDir(folder).filePath(candidate)) ||
                   QFile::exists(QDir(folder).filePath(candidate.chopped(engine_suffix.size())));
        },
        partial_suffix + engine_suffix);
    partial.chop(engine_suffix.size());
    const QUrl referrer = download->page()->url();
    download->setDownloadDirectory(folder);
    download->setDownloadFileName(partial);
    QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download,
                     [download, folder, name, referrer] {
                         if (download->isFinished()) {
                             finish(download, folder, name, referrer);
                         }
                     });
    download->accept();
}

// Judges each download that a page starts: saved when both the page and the download are of the
// CRM origin and the user started it, or when it is the first in a minute that no one started.
class CrmDownloads : public QObject {
public:
    explicit CrmDownloads(WebHost& host)
        : QObject(&host.shell())
        , clock_(host.shell().clock())
        , server_origin_(crm_origin(host.shell())) {
        connect(host.profile(), &QWebEngineProfile::downloadRequested, this,
                [this](QWebEngineDownloadRequest* download) {
                    if (allowed(*download)) {
                        refusals_told_ = false;
                        save(download);
                    } else {
                        download->cancel();
                    }
                });
    }

private:
    bool allowed(const QWebEngineDownloadRequest& download) {
        if (download.isSavePageDownload()) {
            return false;
        }
        const QWebEnginePage* page = download.page();
        const QUrl url = download.url();
        const QString page_origin = page ? url_origin(page->url()) : QStringLiteral("null");
        const QString origin = download_origin(url, page_origin);
        if (server_origin_ == QLatin1String("null") || page_origin != server_origin_ ||
            origin != server_origin_) {
            log_warn(QStringLiteral("Téléchargement refusé : origine %1 (adresse %2:)")
                         .arg(page_origin != server_origin_ ? page_origin : origin, url.scheme()));
            return false;
        }
        const TimePoint now = clock_.now();
        if (UserActs* acts = user_acts(*page); acts && acts->consume(press_lasts)) {
            return true;
        }
        // Any frame of the page may have made a data: address.
        if (url.scheme() == QLatin1String("data")) {
            log_warn(QStringLiteral("Téléchargement refusé : adresse data: sans clic de "
                                    "l'utilisateur"));
            return false;
        }
        if (!automatic_at_ || !within(*automatic_at_, now, automatic_spacing)) {
            automatic_at_ = now;
            return true;
        }
        if (!refusals_told_) {
            refusals_told_ = true;
            log_warn(QStringLiteral(
                "Téléchargements automatiques refusés : un seul par minute sans clic de "
                "l'utilisateur"));
        }
        return false;
    }

    Clock& clock_;
    const QString server_origin_;
    std::optional<TimePoint> automatic_at_;
    // Whether the refusals since the last saved download were told in the log.
    bool refusals_told_ = false;
};

} // namespace

void save_crm_downloads(WebHost& host) {
    new CrmDownloads(host);
}

} // namespace travalto
