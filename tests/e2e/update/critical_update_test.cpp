// A user's critical update from end to end: the program starts against the
// server double, which announces a critical release; the program stages it,
// offers the restart in its tray menu and announces it. Choosing the apply
// item through the desktop's tray protocol starts the installer silently and
// the program exits with 0.
#include "status_notifier_watcher.h"
#include "support/demo_server.h"
#include "support/toast_recorder.h"

#include "support/qt_print.h"
#include "support/versions.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <vector>

namespace travalto {
namespace {

using namespace std::chrono_literals;

test::StatusNotifierWatcher* watcher = nullptr;

// The program's version and the release that the server offers.
const QString current = QString::fromStdString(test::current_version());
const QString next = QString::fromStdString(test::next_version());

// The program's host, started against the server; collects what it prints.
struct HostRun {
    QProcess program;
    QByteArray out;

    bool start(const test::DemoServer& server,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        program.setProcessEnvironment(environment);
        // What it prints on its standard error (a sanitizer's report) goes to the test's.
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(UPDATE_HOST), {QString::fromStdString(server.origin())});
        return program.waitForStarted();
    }
    // Everything printed so far.
    QString output() {
        out += program.readAllStandardOutput();
        return QString::fromUtf8(out);
    }
};

// One entry of a menu exported over D-Bus: (id, properties, children).
struct MenuEntry {
    int id = 0;
    QVariantMap properties;
    std::vector<MenuEntry> children;
};

const QDBusArgument& operator>>(const QDBusArgument& argument, MenuEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        MenuEntry parsed;
        qvariant_cast<QDBusArgument>(child.variant()) >> parsed;
        entry.children.push_back(parsed);
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

QVariant item_property(const QString& service, const QString& name) {
    const QDBusMessage reply =
        call(service, QStringLiteral("/StatusNotifierItem"),
             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
             {QStringLiteral("org.kde.StatusNotifierItem"), name});
    return reply.arguments().isEmpty()
               ? QVariant()
               : qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant();
}

// The tooltip's title and text: (icon name, icon pixmaps, title, text).
QStringList tooltip_texts(const QString& service) {
    const QVariant value = item_property(service, QStringLiteral("ToolTip"));
    if (!value.canConvert<QDBusArgument>()) {
        return {};
    }
    const QDBusArgument argument = qvariant_cast<QDBusArgument>(value);
    QString icon_name;
    QString title;
    QString text;
    argument.beginStructure();
    argument >> icon_name;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
    }
    argument.endArray();
    argument >> title >> text;
    argument.endStructure();
    return {title, text};
}

QString menu_path(const QString& service) {
    return qvariant_cast<QDBusObjectPath>(item_property(service, QStringLiteral("Menu"))).path();
}

std::vector<MenuEntry> menu_entries(const QString& service) {
    const QDBusMessage reply =
        call(service, menu_path(service), QStringLiteral("com.canonical.dbusmenu"),
             QStringLiteral("GetLayout"), {0, -1, QStringList()});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        return {};
    }
    MenuEntry root;
    qvariant_cast<QDBusArgument>(reply.arguments().at(1)) >> root;
    return root.children;
}

// "label" per item, "---" per separator.
QStringList menu_lines(const std::vector<MenuEntry>& entries) {
    QStringList lines;
    for (const MenuEntry& entry : entries) {
        lines << (entry.properties.value(QStringLiteral("type")).toString() ==
                          QStringLiteral("separator")
                      ? QStringLiteral("---")
                      : entry.properties.value(QStringLiteral("label")).toString());
    }
    return lines;
}

void click(const QString& service, int id) {
    call(service, menu_path(service), QStringLiteral("com.canonical.dbusmenu"),
         QStringLiteral("Event"),
         {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
}

TEST(CriticalUpdate, IsStagedOfferedAnnouncedAndAppliedFromTheTray) {
    test::DemoServer server;
    ASSERT_EQ(server.start(), "");
    server.set({{"info", {{"fields", {{"critical", true}}}}}});
    test::ToastRecorder recorder;
    ASSERT_TRUE(recorder.ready());

    const QString installer_log = QDir::temp().filePath(QStringLiteral("installer.log"));
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TRAVALTO_DEMO_INSTALLER_LOG"), installer_log);
    HostRun host;
    ASSERT_TRUE(host.start(server, environment));
    QProcess& program = host.program;
    const auto read_out = [&] { return host.output(); };

    // The toast comes last in the boot-time flow, after the tray's rebuild.
    ASSERT_TRUE(test::wait_until([&] { return !recorder.toasts().empty(); }, 60s))
        << read_out().toStdString();
    const nlohmann::json toast = recorder.toasts().front();
    EXPECT_EQ(toast.value("summary", ""), "Travalto · mise à jour prête");
    EXPECT_EQ(toast.value("body", ""),
              "La v" + next.toStdString() +
                  " est téléchargée. Clic droit sur l'icône Travalto dans la barre des "
                  "tâches → « Redémarrer pour appliquer ».");

    const QString staged =
        QDir::temp().filePath(QStringLiteral("Travalto_Update_v%1.exe").arg(next));
    ASSERT_TRUE(QFile::exists(staged));

    // The program's own icon is the one with a menu.
    QString item;
    std::vector<MenuEntry> entries;
    ASSERT_TRUE(test::wait_until(
        [&] {
            for (const QString& service : watcher->items()) {
                entries = menu_entries(service);
                if (!entries.empty()) {
                    item = service;
                    return true;
                }
            }
            return false;
        },
        20s))
        << watcher->items().join(',').toStdString();
    EXPECT_EQ(menu_lines(entries),
              (QStringList{QStringLiteral("↻ Redémarrer pour appliquer la v") + next,
                           QStringLiteral("---"), QStringLiteral("Afficher Travalto"),
                           QStringLiteral("Vérifier les mises à jour"), QStringLiteral("---"),
                           QStringLiteral("Quitter")}));
    EXPECT_TRUE(
        tooltip_texts(item).contains(QStringLiteral("Travalto — mise à jour v%1 prête").arg(next)))
        << tooltip_texts(item).join('|').toStdString();

    click(item, entries.front().id);
    ASSERT_TRUE(test::wait_until([&] { return program.state() == QProcess::NotRunning; }, 20s))
        << read_out().toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << read_out().toStdString();

    QStringList flow;
    for (const QString& line : read_out().split(QLatin1Char('\n'))) {
        const QLatin1String target("[travalto_desktop]");
        if (const qsizetype at = line.indexOf(target); at >= 0) {
            flow << line.mid(at + target.size()).trimmed();
        }
    }
    const QStringList expected{
        QStringLiteral("[INFO] Travalto démarré — v") + current,
        QStringLiteral("[INFO] ⚠ Mise à jour CRITICAL détectée : v%1 — téléchargement "
                       "silencieux")
            .arg(next),
        QStringLiteral("[INFO] Critical update downloaded"),
        QStringLiteral("[INFO] Lancement de l'installeur silencieux : ") + staged,
        QStringLiteral("[INFO] Installeur lancé, sortie de l'app")};
    QStringList seen;
    for (const QString& line : flow) {
        if (expected.contains(line)) {
            seen << line;
        }
    }
    EXPECT_EQ(seen, expected) << read_out().toStdString();

    // The installer ran once, silently, and outlived the program.
    ASSERT_TRUE(test::wait_until(
        [&] {
            QFile log(installer_log);
            return log.open(QIODevice::ReadOnly) && log.readAll().contains("done pid=");
        },
        10s));
    QFile log(installer_log);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("argc=1 args=[\"/S\"]")) << lines[0].toStdString();

    EXPECT_EQ(server.requests_to("/updates/info.php").size(), 1u);
    EXPECT_EQ(
        server.requests_to("/updates/download/Travalto_Update_v" + next.toStdString() + ".exe")
            .size(),
        1u);
}

// Strings of the update server reach log records (the announced version, values quoted in
// decode errors): each record still makes exactly one line of the real program's output.
TEST(CriticalUpdate, ServerTextCannotWriteALogLineOfItsOwn) {
    const std::string forged = "\n[2026-12-14][09:41:07][travalto_desktop][INFO] faux";
    const QString escaped =
        QStringLiteral("\\n[2026-12-14][09:41:07][travalto_desktop][INFO] faux");
    const struct {
        const char* name;
        nlohmann::json settings;
        QString line; // the record that carries the server's text, from its level on
    } cases[] = {
        {"announced version",
         {{"info",
           {{"fields", {{"critical", true}, {"new_version", next.toStdString() + forged}}}}}},
         QStringLiteral("[INFO] ⚠ Mise à jour CRITICAL détectée : v") + next + escaped +
             QStringLiteral(" — téléchargement silencieux")},
        {"release date in a decode error",
         {{"info", {{"fields", {{"critical", true}}}}},
          {"check", {{"fields", {{"pub_date", "hier" + forged}}}}}},
         QStringLiteral("[WARN] Boot critical check failed: ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::DemoServer server;
        ASSERT_EQ(server.start(), "");
        server.set(c.settings);
        HostRun host;
        ASSERT_TRUE(host.start(server));
        QProcess& program = host.program;
        const auto read_out = [&] { return host.output(); };
        ASSERT_TRUE(test::wait_until([&] { return read_out().contains(c.line); }, 60s))
            << read_out().toStdString();
        program.kill();
        program.waitForFinished();

        const QStringList lines = read_out().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList carrying = lines.filter(QStringLiteral("faux"));
        ASSERT_EQ(carrying.size(), 1) << read_out().toStdString();
        EXPECT_TRUE(carrying.front().contains(c.line)) << carrying.front().toStdString();
        EXPECT_TRUE(carrying.front().contains(escaped)) << carrying.front().toStdString();
        EXPECT_FALSE(carrying.front().startsWith(QStringLiteral("[2026-12-14][09:41:07]")));
    }
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    QCoreApplication qt(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    travalto::test::StatusNotifierWatcher watcher;
    if (!watcher.start()) {
        std::fprintf(stderr, "cannot own org.kde.StatusNotifierWatcher\n");
        return 2;
    }
    travalto::watcher = &watcher;
    return RUN_ALL_TESTS();
}
