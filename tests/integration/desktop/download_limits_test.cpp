// Which downloads of the CRM page the shell saves, on a clock the tests move: of those that no
// one started, the first in a minute; of those after a real click or key press of the user in
// the page's window, one for each press, within 30 s of it.
#include "core/clock.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/demo_server.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"
#include "support/test_window.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace travalto {
namespace {

using namespace std::chrono_literals;
using test::shell;
using test::web_host;

test::DemoServer* server = nullptr;
test::ManualClock* manual_clock = nullptr;
QTemporaryDir* downloads = nullptr;

const QString burst_refused = QStringLiteral(
    "WARN Téléchargements automatiques refusés : un seul par minute sans clic de l'utilisateur");
const QString data_refused =
    QStringLiteral("WARN Téléchargement refusé : adresse data: sans clic de l'utilisateur");

// Each test's own window on the CRM page, whose whole surface takes the user's presses and
// counts them. A window of its own: the engine starts at most ten downloads a second from one
// frame, whoever judges them.
class DownloadLimits : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server->reset();
        server->set({{"crm",
                      {{"links", "<div style='position:fixed;top:0;left:0;right:0;bottom:0;"
                                 "z-index:9'></div><script>window.__presses = 0; "
                                 "addEventListener('mousedown', () => ++window.__presses, "
                                 "true);</script>"}}}});
    }

    void SetUp() override {
        const QUrl crm(QString::fromStdString(server->origin()) + QStringLiteral("/travalto/"));
        window_ = &test::test_window(
            crm, QSize(400, 300),
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_EQ(window_->page()->url(), crm);
        ASSERT_TRUE(test::window_manager_sync());
        // Whatever an earlier test left, a minute on no automatic download is recent.
        manual_clock->advance(1min);
        test::LogCapture::clear();
    }

    void TearDown() override {
        if (window_) {
            window_->close();
        }
    }

    // Has the page download `name` (from the CRM server, or the data: address `data`) as its
    // script would, with no press of the user; gives whether the shell saved it.
    bool saved(const QString& name, const QString& data = {}) {
        std::optional<bool> accepted;
        QObject watching;
        QObject::connect(web_host().profile(), &QWebEngineProfile::downloadRequested, &watching,
                         [&](QWebEngineDownloadRequest* download) {
                             if (download->suggestedFileName() == name) {
                                 accepted = download->state() !=
                                            QWebEngineDownloadRequest::DownloadCancelled;
                             }
                         });
        const QString address =
            data.isEmpty() ? QStringLiteral("/travalto/fichier?nom=") + name : data;
        window_->page()->runJavaScript(
            QStringLiteral("{ const link = document.createElement('a'); link.href = '%1'; "
                           "link.download = '%2'; document.body.append(link); link.click(); }")
                .arg(address, name));
        EXPECT_TRUE(test::wait_until([&] { return accepted.has_value(); })) << name.toStdString();
        if (accepted.value_or(false)) {
            EXPECT_TRUE(test::wait_until([&] {
                return test::LogCapture::lines().contains(
                    QStringLiteral("INFO Téléchargement terminé : ") +
                    QDir(downloads->path()).filePath(name));
            })) << name.toStdString();
        }
        return accepted.value_or(false);
    }

    // A real click of the user in the middle of the window, once the page has seen it.
    void press() {
        const int before = presses();
        test::x11_click(window_->mapToGlobal(window_->rect().center()), QStringLiteral("1"),
                        *window_);
        ASSERT_TRUE(test::wait_until([&] { return presses() > before; }));
    }

    int presses() {
        return test::eval_async(window_->page(), QStringLiteral("return window.__presses;"))
            .value.toInt();
    }

    static qsizetype logged(const QString& line) { return test::LogCapture::lines().count(line); }

    WebWindow* window_ = nullptr;
};

TEST_F(DownloadLimits, OfThoseNoOneStartedOneAMinuteAndOneWarningABurst) {
    EXPECT_TRUE(saved(QStringLiteral("a.pdf")));
    EXPECT_FALSE(saved(QStringLiteral("b.pdf")));
    EXPECT_FALSE(saved(QStringLiteral("c.pdf")));
    EXPECT_EQ(logged(burst_refused), 1);

    manual_clock->advance(59s);
    EXPECT_FALSE(saved(QStringLiteral("d.pdf")));
    manual_clock->advance(1s);
    EXPECT_TRUE(saved(QStringLiteral("e.pdf")));
    EXPECT_EQ(logged(burst_refused), 1);
    EXPECT_FALSE(saved(QStringLiteral("f.pdf")));
    EXPECT_EQ(logged(burst_refused), 2);

    // A clock set back an hour keeps no download recent.
    manual_clock->jump(-1h);
    EXPECT_TRUE(saved(QStringLiteral("g.pdf")));

    QStringList names = QDir(downloads->path()).entryList({QStringLiteral("?.pdf")}, QDir::Files);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.pdf"), QStringLiteral("e.pdf"),
                                  QStringLiteral("g.pdf")}));
}

TEST_F(DownloadLimits, EachPressOfTheUserGivesItsPageOneDownloadForThirtySeconds) {
    ASSERT_TRUE(saved(QStringLiteral("automatique.pdf")));
    const QString notes = QStringLiteral("data:text/plain;base64,Tm90ZXM=");
    EXPECT_FALSE(saved(QStringLiteral("notes.txt"), notes));
    EXPECT_EQ(logged(data_refused), 1);

    press();
    EXPECT_TRUE(saved(QStringLiteral("clic.pdf")));
    EXPECT_FALSE(saved(QStringLiteral("encore.pdf")));

    press();
    EXPECT_TRUE(saved(QStringLiteral("notes.txt"), notes));
    QFile text(QDir(downloads->path()).filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("Notes"));

    press();
    manual_clock->advance(29s);
    EXPECT_TRUE(saved(QStringLiteral("29-secondes.pdf")));
    press();
    manual_clock->advance(30s);
    EXPECT_FALSE(saved(QStringLiteral("30-secondes.pdf")));
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    // The downloads folder, as the desktop's user directories name it.
    QTemporaryDir config;
    QTemporaryDir downloads;
    QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
    if (!config.isValid() || !downloads.isValid() || !dirs.open(QIODevice::WriteOnly)) {
        return 2;
    }
    dirs.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\n").arg(downloads.path()).toUtf8());
    dirs.close();
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    travalto::downloads = &downloads;

    return travalto::test::with_crm_server([&](travalto::test::DemoServer& server) {
        travalto::server = &server;
        travalto::test::ShellTestSetup setup = travalto::test::crm_shell_setup(server);
        travalto::manual_clock = &travalto::test::use_manual_clock(setup);
        return travalto::test::run_shell_tests(argc, argv, std::move(setup));
    });
}
