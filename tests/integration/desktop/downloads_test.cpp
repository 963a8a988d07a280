// A document that the CRM page downloads lands in the downloads folder, numbered
// instead of overwriting, announced by a toast and a log line, with no partial file left.
#include "support/desktop_program.h"
#include "support/toast_recorder.h"

#include "support/wait.h"

#include <QDir>
#include <QFile>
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

TEST(Downloads, AreSavedUnderAFreeNameAndAnnounced) {
    // The recorder has to be listening before the program starts, or the toast could pass
    // unrecorded.
    test::ToastRecorder toasts;
    ASSERT_TRUE(toasts.ready());
    test::DesktopData data;
    const QDir folder(data.downloads_dir());
    // Takes the server's file name in advance, which forces the download to become "devis-7
    // (1).pdf"; the different text inside shows whether the older file was overwritten.
    QFile earlier(folder.filePath(QStringLiteral("devis-7.pdf")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("un devis plus ancien");
    earlier.close();

    test::desktop_server->reset();
    // The script navigates as soon as the CRM page runs it, so signing in is enough to start the
    // download.
    test::desktop_server->set(
        {{"crm",
          {{"links", "<script>location.href='/travalto/fichier?nom=devis-7.pdf'</script>"}}}});
    test::DesktopProgram program(data, *test::desktop_server);
    ASSERT_TRUE(test::sign_in(program, *test::desktop_server)) << program.out().toStdString();

    const QString saved = folder.filePath(QStringLiteral("devis-7 (1).pdf"));
    ASSERT_TRUE(program.wait_for_line(QStringLiteral("[travalto_desktop][INFO] Téléchargement "
                                                     "terminé : %1")
                                          .arg(saved)))
        << program.out().toStdString();
    EXPECT_EQ(read(saved), QByteArray("%PDF-1.4\n% Devis de démonstration\n"));
    EXPECT_EQ(read(folder.filePath(QStringLiteral("devis-7.pdf"))),
              QByteArray("un devis plus ancien"));
    // The exact list, sorted by name, also fails on a leftover partial file.
    EXPECT_EQ(folder.entryList(QDir::Files),
              (QStringList{QStringLiteral("devis-7 (1).pdf"), QStringLiteral("devis-7.pdf")}));

    // The toast travels separately from the log line and may arrive after it.
    ASSERT_TRUE(test::wait_until([&] { return !toasts.toasts().empty(); }));
    EXPECT_EQ(toasts.toasts().front().value("summary", ""), "Téléchargement terminé");
    EXPECT_EQ(toasts.toasts().front().value("body", ""), "devis-7 (1).pdf");
}

} // namespace
} // namespace travalto
