/*
 * Handles each download request of the web profile: it cancels those that do not come from a CRM
 * page and writes the others under a temporary name. When the engine reports the end, finish
 * either removes the partial file or renames it to a free final name, then logs the result. The
 * folder and the cleaned name are fixed at the request and carried to finish by the handler.
 */
#include "shell/downloads.h"

#include "core/shell.h"
#include "logging/log.h"
#include "platform/toast.h"
#include "shell/access.h"
#include "shell/download_name.h"
#include "shell/web_host.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace travalto {

namespace {

const QString partial_suffix = QStringLiteral(".part");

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

void finish(QWebEngineDownloadRequest* download, const QString& folder, const QString& name) {
    const QString partial = QDir(folder).filePath(download->downloadFileName());
    // A finished download may also be cancelled or interrupted; its partial file is then deleted
    // and no toast appears.
    if (download->state() != QWebEngineDownloadRequest::DownloadCompleted) {
        QFile::remove(partial);
        log_warn(QStringLiteral("Téléchargement interrompu : %1 (%2)")
                     .arg(name, download->interruptReasonString()));
        return;
    }
    // The folder is examined now, not at the start, since another file may have taken the name
    // during the transfer. If "devis.pdf" exists, the result is "devis (1).pdf".
    const QString final_name = free_download_name(name, [&](const QString& candidate) {
        return QFile::exists(QDir(folder).filePath(candidate));
    });
    const QString final_path = QDir(folder).filePath(final_name);
    // QFile::rename does not overwrite: if the target appears after the check above, the call
    // fails and the partial file is removed.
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

} // namespace

void save_crm_downloads(Shell& shell) {
    // The origin is computed once and copied into the handler, so later requests are compared with
    // the value from this moment.
    const QString server_origin = crm_origin(shell);
    QObject::connect(web_host(shell).profile(), &QWebEngineProfile::downloadRequested, &shell,
                     [server_origin](QWebEngineDownloadRequest* download) {
                         const QWebEnginePage* page = download->page();
                         // A download without a page has no origin to compare, so it is cancelled
                         // too, as is saving a whole page.
                         if (!page || url_origin(page->url()) != server_origin ||
                             download->isSavePageDownload()) {
                             download->cancel();
                             return;
                         }
                         const QString folder = downloads_folder();
                         const QString name = safe_download_name(download->suggestedFileName());
                         // The final name is chosen once the file is complete; until then it has a
                         // name of its own that no finished download ever has.
                         const QString partial = free_download_name(
                             name + partial_suffix, [&](const QString& candidate) {
                                 // If "devis.pdf.part" is already there, the next candidate is
                                 // "devis.pdf (1).part", which still ends in the suffix.
                                 return QFile::exists(QDir(folder).filePath(candidate));
                             });
                         // The directory and file name can only be changed before accept() is
                         // called.
                         download->setDownloadDirectory(folder);
                         download->setDownloadFileName(partial);
                         // Connecting before accept() ensures that even a very short download has
                         // its end noticed. The folder and name are captured by value because this
                         // handler returns long before then.
                         QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged,
                                          download, [download, folder, name] {
                                              if (download->isFinished()) {
                                                  finish(download, folder, name);
                                              }
                                          });
                         download->accept();
                     });
}

} // namespace travalto
