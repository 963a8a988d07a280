#include "support/desktop_program.h"

#include "support/sign_in_keys.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QDir>

namespace travalto::test {

DesktopData::DesktopData() {
    for (const char* dir : {"data", "cache", "config", "runtime", "Téléchargements"}) {
        QDir(root_.path()).mkpath(QString::fromUtf8(dir));
    }
    QFile dirs(root_.path() + QStringLiteral("/config/user-dirs.dirs"));
    if (dirs.open(QIODevice::WriteOnly)) {
        dirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\n").arg(downloads_dir()).toUtf8());
    }
    QFile::setPermissions(root_.path() + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcessEnvironment DesktopData::environment(const DemoServer& server) const {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TRAVALTO_TEST_SERVER_ORIGIN"),
                       QString::fromStdString(server.origin()));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root_.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root_.path() + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root_.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_dir());
    return environment;
}

QString DesktopData::log_file() const {
    return root_.path() + QStringLiteral("/data/fr.travalto.desktop/logs/Travalto.log");
}

QString DesktopData::runtime_dir() const {
    return root_.path() + QStringLiteral("/runtime");
}

QString DesktopData::downloads_dir() const {
    return root_.path() + QStringLiteral("/Téléchargements");
}

DesktopProgram::DesktopProgram(const DesktopData& data, const DemoServer& server,
                               const QProcessEnvironment& extra) {
    auto environment = data.environment(server);
    for (const QString& name : extra.keys()) {
        environment.insert(name, extra.value(name));
    }
    pages_.add_to(environment);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral(TEST_HOST), {});
    process_.waitForStarted();
}

DesktopProgram::~DesktopProgram() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

QString DesktopProgram::out() {
    out_ += QString::fromUtf8(process_.readAllStandardOutput());
    return out_;
}

bool DesktopProgram::wait_for_line(const QString& text, std::chrono::milliseconds timeout) {
    return wait_until([&] { return out().contains(text); }, timeout);
}

bool DesktopProgram::wait_for_exit(std::chrono::milliseconds timeout) {
    return wait_until([&] { return process_.state() == QProcess::NotRunning; }, timeout);
}

bool sign_in(DesktopProgram& program, const DemoServer& server) {
    return type_credentials(program.pages(), QStringLiteral("demo@travalto.fr"),
                            QStringLiteral("travalto-demo")) &&
           wait_until([&] { return server.crm_loaded_with_session(); }, std::chrono::seconds(60));
}

} // namespace travalto::test
