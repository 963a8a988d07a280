// A document that the CRM page downloads lands in the downloads folder, numbered
// instead of overwriting and shortened when its name is too long, announced by a toast and a
// log line, with no partial file left. Downloads of another origin, from frames of other sites
// inside the CRM page, are refused; of those no one started, only the first in a minute is saved.
#include "support/desktop_program.h"
#include "support/foreign_site.h"
#include "support/toast_recorder.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

namespace travalto {
namespace {

using namespace std::chrono_literals;

// A file that cannot be opened gives an empty array, so a missing download shows up below as a
// failed comparison.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything in the folder, hidden files and partial downloads included, sorted.
QStringList entries(const QDir& folder) {
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

QString saved_line(const QDir& folder, const QString& name) {
    return QStringLiteral("[travalto_desktop][INFO] Téléchargement terminé : %1")
        .arg(folder.filePath(name));
}

// A script that downloads each address as a click on a link would, as soon as the page loads.
std::string downloads_on_load(const QStringList& addresses) {
    QString script = QStringLiteral("<script>");
    for (const QString& address : addresses) {
        script += QStringLiteral("{ const link = document.createElement('a'); link.href = '%1'; "
                                 "link.download = ''; document.body.append(link); link.click(); }")
                      .arg(address);
    }
    return (script + QStringLiteral("</script>")).toStdString();
}

TEST(Downloads, AreSavedUnderAFreeNameAndAnnounced) {
    test::ToastRecorder toasts;
    ASSERT_TRUE(toasts.ready());
    test::DesktopData data;
    const QDir folder(data.downloads_dir());
    QFile earlier(folder.filePath(QStringLiteral("devis-7.pdf")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("un devis plus ancien");
    earlier.close();

    test::desktop_server->reset();
    test::desktop_server->set(
        {{"crm",
          {{"links", "<script>location.href='/travalto/fichier?nom=devis-7.pdf'</script>"}}}});
    test::DesktopProgram program(data, *test::desktop_server);
    ASSERT_TRUE(test::sign_in(program, *test::desktop_server)) << program.out().toStdString();

    const QString saved = folder.filePath(QStringLiteral("devis-7 (1).pdf"));
    ASSERT_TRUE(program.wait_for_line(saved_line(folder, QStringLiteral("devis-7 (1).pdf"))))
        << program.out().toStdString();
    EXPECT_EQ(read(saved), QByteArray("%PDF-1.4\n% Devis de démonstration\n"));
    EXPECT_EQ(read(folder.filePath(QStringLiteral("devis-7.pdf"))),
              QByteArray("un devis plus ancien"));
    EXPECT_EQ(entries(folder),
              (QStringList{QStringLiteral("devis-7 (1).pdf"), QStringLiteral("devis-7.pdf")}));

    ASSERT_TRUE(test::wait_until([&] { return !toasts.toasts().empty(); }));
    EXPECT_EQ(toasts.toasts().front().value("summary", ""), "Téléchargement terminé");
    EXPECT_EQ(toasts.toasts().front().value("body", ""), "devis-7 (1).pdf");
}

// 200 two-byte characters: more than the 255 bytes a name may have. A file already has the
// longest name that fits, so the download is numbered, its name shortened further.
TEST(Downloads, WithANameTooLongAreSavedUnderAShorterOne) {
    test::DesktopData data;
    const QDir folder(data.downloads_dir());
    const QString e_acute = QStringLiteral("é");
    const QString taken = e_acute.repeated(125) + QStringLiteral(".pdf");
    QFile earlier(folder.filePath(taken));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();

    const QString name = e_acute.repeated(200) + QStringLiteral(".pdf");
    test::desktop_server->reset();
    test::desktop_server->set(
        {{"crm",
          {{"links", downloads_on_load({QStringLiteral("/travalto/fichier?nom=") +
                                        QString::fromLatin1(QUrl::toPercentEncoding(name))})}}}});
    test::DesktopProgram program(data, *test::desktop_server);
    ASSERT_TRUE(test::sign_in(program, *test::desktop_server)) << program.out().toStdString();

    const QString shortened = e_acute.repeated(123) + QStringLiteral(" (1).pdf");
    ASSERT_TRUE(program.wait_for_line(saved_line(folder, shortened)))
        << program.out().toStdString();
    EXPECT_EQ(read(folder.filePath(shortened)), QByteArray("%PDF-1.4\n% Devis de démonstration\n"));
    QStringList expected{shortened, taken};
    expected.sort();
    EXPECT_EQ(entries(folder), expected);
}

// What a frame of another site does on load: a file of its own, and a blob: and a data: address
// it makes. A data: address tells nothing of who made it: without the user's click it is refused.
const char* frame_downloads = R"HTML(<!doctype html><meta charset=utf-8><body><script>
function download(address, name) {
  const link = document.createElement('a');
  link.href = address;
  if (name) link.download = name;
  document.body.append(link);
  link.click();
}
download(URL.createObjectURL(new Blob(['MZ'], {type: 'application/octet-stream'})), 'blob-frame.exe');
download('data:application/octet-stream;base64,TVo=', 'data-frame.exe');
download('/from-frame.exe');
</script>)HTML";

TEST(Downloads, OfAnotherOriginAreRefused) {
    test::ForeignSite secure;
    ASSERT_EQ(secure.start_trusted(), QString());
    test::ForeignSite plain;
    ASSERT_EQ(plain.start_plain(), QString());
    for (test::ForeignSite* site : {&secure, &plain}) {
        site->serve("/frame.html", "text/html; charset=utf-8", frame_downloads);
        site->serve("/from-frame.exe", "application/octet-stream", "MZ", "from-frame.exe");
    }

    test::DesktopData data;
    const QDir folder(data.downloads_dir());
    test::desktop_server->reset();
    test::desktop_server->set(
        {{"crm",
          {{"links",
            QStringLiteral("<iframe src='%1/frame.html'></iframe>"
                           "<iframe src='%2/frame.html'></iframe>")
                    .arg(secure.origin(), plain.origin())
                    .toStdString() +
                downloads_on_load({QStringLiteral("/travalto/fichier?nom=devis.pdf")})}}}});
    test::DesktopProgram program(data, *test::desktop_server);
    ASSERT_TRUE(test::sign_in(program, *test::desktop_server)) << program.out().toStdString();

    const QString refused = QStringLiteral("[travalto_desktop][WARN] Téléchargement refusé : ");
    const QStringList origin_refusals{
        refused + QStringLiteral("origine %1 (adresse https:)").arg(secure.origin()),
        refused + QStringLiteral("origine %1 (adresse blob:)").arg(secure.origin()),
        refused + QStringLiteral("origine %1 (adresse http:)").arg(plain.origin()),
        refused + QStringLiteral("origine %1 (adresse blob:)").arg(plain.origin())};
    for (const QString& line : origin_refusals) {
        ASSERT_TRUE(program.wait_for_line(line)) << program.out().toStdString();
    }
    const QString data_refusal =
        refused + QStringLiteral("adresse data: sans clic de l'utilisateur");
    ASSERT_TRUE(test::wait_until([&] { return program.out().count(data_refusal) == 2; }, 60s))
        << program.out().toStdString();
    // The CRM's own download on load is saved all the same.
    ASSERT_TRUE(program.wait_for_line(saved_line(folder, QStringLiteral("devis.pdf"))))
        << program.out().toStdString();

    for (const QString& line : origin_refusals) {
        EXPECT_EQ(program.out().count(line), 1) << line.toStdString();
    }
    EXPECT_EQ(entries(folder), QStringList{QStringLiteral("devis.pdf")});
}

// Two downloads on load, which no one started: the first is saved, the second refused; then
// the user clicks a download link, which is saved though the minute has not passed.
TEST(Downloads, OnlyTheFirstThatNoOneStartedAndEveryOneTheUserClicks) {
    test::DesktopData data;
    const QDir folder(data.downloads_dir());
    test::desktop_server->reset();
    test::desktop_server->set(
        {{"crm",
          {{"links",
            "<style>#clic{position:fixed;top:0;left:0;right:0;bottom:0;display:block;"
            "z-index:9}</style><a id=clic href='/travalto/fichier?nom=clic.pdf' "
            "download>clic</a>" +
                downloads_on_load({QStringLiteral("/travalto/fichier?nom=auto-1.pdf"),
                                   QStringLiteral("/travalto/fichier?nom=auto-2.pdf")})}}}});
    test::DesktopProgram program(data, *test::desktop_server);
    ASSERT_TRUE(test::sign_in(program, *test::desktop_server)) << program.out().toStdString();

    const QString burst = QStringLiteral("[travalto_desktop][WARN] Téléchargements automatiques "
                                         "refusés : un seul par minute sans clic de l'utilisateur");
    ASSERT_TRUE(program.wait_for_line(burst)) << program.out().toStdString();
    ASSERT_TRUE(program.wait_for_line(QStringLiteral("[travalto_desktop][INFO] Téléchargement "
                                                     "terminé : %1/auto-")
                                          .arg(folder.path())))
        << program.out().toStdString();

    const QString window = test::find_windows(QStringLiteral("^Travalto$")).value(0);
    ASSERT_FALSE(window.isEmpty());
    const QRect area = test::x11_geometry(window);
    const QString clicked = saved_line(folder, QStringLiteral("clic.pdf"));
    // Clicked again only if the page was not ready for the click within a few seconds.
    ASSERT_TRUE(test::wait_until(
        [&] {
            test::run_tool(QStringLiteral("xdotool"),
                           {QStringLiteral("mousemove"), QString::number(area.center().x()),
                            QString::number(area.center().y()), QStringLiteral("click"),
                            QStringLiteral("1")});
            return program.wait_for_line(clicked, 5s);
        },
        60s))
        << program.out().toStdString();

    const QStringList automatic =
        folder.entryList({QStringLiteral("auto-*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(automatic == QStringList{QStringLiteral("auto-1.pdf")} ||
                automatic == QStringList{QStringLiteral("auto-2.pdf")})
        << automatic.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(program.out().count(burst), 1);
    EXPECT_EQ(read(folder.filePath(QStringLiteral("clic.pdf"))),
              QByteArray("%PDF-1.4\n% Devis de démonstration\n"));
}

} // namespace
} // namespace travalto
