// Links of the CRM page to elsewhere open with the system's default handler (here a
// recording xdg-open on PATH); the CRM's own pages and other schemes open nothing.
#include "support/desktop_program.h"

#include "support/log_capture.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace travalto {
namespace {

using namespace std::chrono_literals;

// Three links side by side, each a third of the page: a file, a CRM page, a site elsewhere.
const char* links =
    R"HTML(<style>.cover{position:fixed;top:0;bottom:0;width:33%;display:block}</style>
<a class="cover" style="left:0" href="file:///etc/hostname" target="_blank">fichier</a>
<a class="cover" style="left:33%" href="/travalto/?autre=1" target="_blank">crm</a>
<a class="cover" style="left:66%" href="https://example.org/devis?id=7" target="_blank">devis</a>)HTML";

TEST(ExternalLinks, OnlyALinkToElsewhereOpensWithTheSystemHandler) {
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString record = bin.filePath(QStringLiteral("opened.txt"));
    QFile handler(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(handler.open(QIODevice::WriteOnly));
    handler.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\n").arg(record).toUtf8());
    handler.close();
    handler.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    test::desktop_server->reset();
    test::desktop_server->set({{"crm", {{"links", links}}}});
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PATH"),
                 bin.path() + QLatin1Char(':') + QString::fromLocal8Bit(qgetenv("PATH")));
    test::DesktopData data;
    test::DesktopProgram program(data, *test::desktop_server, extra);
    ASSERT_TRUE(test::sign_in(program, *test::desktop_server)) << program.out().toStdString();

    const QString window = test::find_windows(QStringLiteral("^Travalto$")).value(0);
    const QRect area = test::x11_geometry(window);
    const auto click_at = [&](int x) {
        test::run_tool(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QString::number(area.x() + x),
                        QString::number(area.y() + area.height() / 2), QStringLiteral("click"),
                        QStringLiteral("1")});
    };
    // Left to right on every round: once the right-hand link has opened, the two others
    // have been clicked on the loaded page before it.
    ASSERT_TRUE(test::wait_until(
        [&] {
            click_at(area.width() / 6);
            click_at(area.width() / 2);
            click_at(area.width() * 5 / 6);
            return QFile::exists(record);
        },
        60s))
        << program.out().toStdString();

    const QStringList lines = test::file_lines(record);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        EXPECT_EQ(line, QStringLiteral("https://example.org/devis?id=7"));
    }
    // The handler may run before the program's line reaches its output.
    EXPECT_TRUE(program.wait_for_line(
        QStringLiteral("[travalto_desktop][INFO] Lien ouvert avec l'application par défaut : "
                       "https://example.org/devis?id=7")))
        << program.out().toStdString();
    EXPECT_EQ(test::find_windows(QStringLiteral("^Travalto$")).size(), 1);
}

} // namespace
} // namespace travalto
