#include "update/stage_update.h"

#include "core/shell.h"
#include "logging/log.h"
#include "update/installer_file.h"
#include "update/staging_file.h"
#include "update/update_channel.h"

#include <QDir>

#include <filesystem>

namespace travalto {
namespace {

std::filesystem::path to_path(const QString& text) {
    return std::filesystem::path(text.toStdU16String());
}

void log_release_found(StagingCaller caller, const std::string& version) {
    if (caller == StagingCaller::DownloadAndInstall) {
        log_info(QStringLiteral("Téléchargement v%1…").arg(QString::fromStdString(version)));
    }
}

void log_downloaded(StagingCaller caller) {
    switch (caller) {
    case StagingCaller::BootCriticalCheck:
        log_info(QStringLiteral("Critical update downloaded"));
        break;
    case StagingCaller::DownloadAndInstall:
        log_info(QStringLiteral("Téléchargement terminé"));
        break;
    case StagingCaller::ManualCheck:
        break;
    }
}

void log_written(StagingCaller caller, const QString& path) {
    if (caller == StagingCaller::DownloadAndInstall) {
        log_info(QStringLiteral("Installeur écrit : %1").arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace

Result<QString> installer_path_for(const std::string& version) {
    auto name = installer_file_name(version);
    if (!name) {
        return name.failure();
    }
    return QDir(QDir::tempPath()).filePath(QString::fromStdString(*name));
}

void remove_unfinished_installers() {
    remove_staging_leftovers(std::filesystem::path(QDir::tempPath().toStdU16String()),
                             installer_file_prefix);
}

QCoro::Task<Result<std::optional<PendingUpdate>>> fetch_installer(Shell& shell,
                                                                  StagingCaller caller) {
    auto channel = UpdateChannel::from_config(shell.config(), shell.network());
    if (!channel) {
        co_return channel.failure();
    }

    // Tasks and futures are named: GCC 12 destroys the temporaries of a
    // co_await expression twice.
    auto checking = channel->check();
    auto checked = co_await checking;
    if (!checked) {
        co_return checked.failure();
    }
    if (!checked->has_value()) {
        co_return std::optional<PendingUpdate>();
    }
    Release release = std::move(**checked);
    const std::string version = release.version;
    log_release_found(caller, version);

    auto path = installer_path_for(version);
    if (!path) {
        co_return path.failure();
    }
    std::function<void()> on_downloaded = [caller] { log_downloaded(caller); };
    auto downloading =
        channel->download(std::move(release), to_path(*path), std::move(on_downloaded));
    const Result<void> written = co_await downloading;
    if (!written) {
        co_return written.failure();
    }
    log_written(caller, *path);

    co_return std::optional<PendingUpdate>(PendingUpdate{to_path(*path), version});
}

} // namespace travalto
