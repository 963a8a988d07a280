// What stands between a page and its server: HTTP authentication of the CRM's origin, an
// authenticating proxy and a server that asks for a client certificate, answered in the program's
// dialogs. The server double plays the CRM (with a client CA, so every handshake asks for a
// certificate); a proxy on 127.0.0.1 asks for its own credentials.
#include "app/program_commands.h"
#include "config/app_config.h"
#include "shell/access.h"
#include "shell/web_engine_plugin.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/blank_page_context.h"
#include "support/demo_server.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkProxy>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineClientCertificateStore>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

namespace travalto {
namespace {

using test::shell;
using test::web_host;

test::DemoServer* server = nullptr;
QTemporaryDir* keys = nullptr;

const QString proxy_page_title = QStringLiteral("Par le proxy");
// The proxy's listening socket, bound before the engine starts.
qintptr proxy_socket = -1;

QString foreign_url(const QString& path) {
    return QStringLiteral("https://localhost:%1%2").arg(server->port()).arg(path);
}

WebWindow& main_window() {
    WebHost& host = web_host();
    if (WebWindow* existing = host.window(QStringLiteral("main"))) {
        return *existing;
    }
    WindowSpec spec;
    spec.label = QStringLiteral("main");
    spec.title = QStringLiteral("Travalto");
    spec.url = QUrl(WebHost::local_origin() + QStringLiteral("/blank.html"));
    spec.inner_size = QSize(800, 600);
    // The dialogs' rules, behind the navigation rule: other origins load too.
    spec.origins = {WebHost::local_origin(), crm_origin(shell()),
                    url_origin(QUrl(foreign_url(QString()))),
                    QStringLiteral("http://crm.travalto.test")};
    auto created = host.create_window(spec);
    EXPECT_TRUE(created) << created.error();
    EXPECT_TRUE(test::wait_loaded((*created)->page()));
    return **created;
}

QString crm_url(const QString& path) {
    return QString::fromStdString(server->origin()) + path;
}

// The same server under a name that is not the CRM's origin.
// Loads `url` in the main window and waits for the load to end; gives the page's title.
QString load(const QString& url) {
    QWebEnginePage* page = main_window().page();
    bool finished = false;
    const auto seen = QObject::connect(page, &QWebEnginePage::loadFinished, page,
                                       [&finished] { finished = true; });
    page->load(QUrl(url));
    EXPECT_TRUE(test::wait_until([&] { return finished; }, std::chrono::seconds(60)))
        << url.toStdString();
    QObject::disconnect(seen);
    return page->title();
}

// What a dialog showed: its title, its texts and its buttons, in the order they were made.
struct Shown {
    QString title;
    QStringList texts;
    QStringList buttons;
};

// Answers each dialog with the given object name as it shows, in turn with `answers` (the last
// one again for any further dialog), and keeps what each showed.
class DialogAnswers : public QObject {
public:
    using Answer = std::function<void(QDialog&)>;

    DialogAnswers(QString name, std::vector<Answer> answers)
        : name_(std::move(name))
        , answers_(std::move(answers)) {
        qApp->installEventFilter(this);
    }
    ~DialogAnswers() override { qApp->removeEventFilter(this); }

    const std::vector<Shown>& shown() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() != QEvent::Show || dialog == nullptr || dialog->objectName() != name_) {
            return false;
        }
        Shown seen{dialog->windowTitle(), {}, {}};
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            seen.texts << label->text();
        }
        for (const QListWidget* list : dialog->findChildren<QListWidget*>()) {
            for (int row = 0; row < list->count(); ++row) {
                seen.texts << list->item(row)->text();
            }
        }
        for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
            seen.buttons << button->text();
        }
        const Answer answer = answers_[std::min(shown_.size(), answers_.size() - 1)];
        shown_.push_back(seen);
        // Answered once the dialog runs, as a user would.
        QTimer::singleShot(0, dialog, [answer, dialog = QPointer<QDialog>(dialog)] {
            if (dialog) {
                answer(*dialog);
            }
        });
        return false;
    }

private:
    QString name_;
    std::vector<Answer> answers_;
    std::vector<Shown> shown_;
};

void press(QDialog& dialog, const QString& label) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == label) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << label.toStdString();
}

DialogAnswers::Answer sign_in(const QString& user, const QString& password) {
    return [user, password](QDialog& dialog) {
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("user")), user);
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("password")), password);
        press(dialog, QStringLiteral("Se connecter"));
    };
}

DialogAnswers::Answer cancel() {
    return [](QDialog& dialog) { press(dialog, QStringLiteral("Annuler")); };
}

// Each test asks for credentials of its own: the engine keeps those that worked for the session.
void require_basic_auth(const std::string& user, const std::string& password) {
    server->set({{"basic_auth", {{"user", user}, {"password", password}}}});
}

class SignInDialog : public ::testing::Test {
protected:
    void TearDown() override { server->reset(); }
};

TEST_F(SignInDialog, TheCrmServerAsksForAUserNameAndPasswordUntilTheyAreRight) {
    require_basic_auth("atelier", "chantier-42");
    DialogAnswers dialogs(QStringLiteral("credentials-dialog"),
                          {sign_in(QStringLiteral("atelier"), QStringLiteral("erreur")),
                           sign_in(QStringLiteral("atelier"), QStringLiteral("chantier-42"))});

    load(crm_url(QStringLiteral("/travalto/")));
    EXPECT_TRUE(test::wait_until([] {
        return main_window().page()->title() != QStringLiteral("Authentification requise") &&
               main_window().page()->url().path() == QStringLiteral("/travalto/");
    }));

    ASSERT_EQ(dialogs.shown().size(), 2u);
    const Shown& first = dialogs.shown().front();
    EXPECT_EQ(first.title, QStringLiteral("Authentification requise"));
    EXPECT_EQ(first.texts.join(QStringLiteral(" | ")),
              QStringLiteral("Le serveur 127.0.0.1:%1 demande un identifiant et un mot de passe. | "
                             "« CRM Travalto » | Identifiant | Mot de passe")
                  .arg(server->port()));
    EXPECT_EQ(first.buttons,
              QStringList({QStringLiteral("Se connecter"), QStringLiteral("Annuler")}));
    const auto answered = server->requests_to("/travalto/");
    ASSERT_FALSE(answered.empty());
    EXPECT_EQ(answered.back()["headers"].value("authorization", ""),
              "Basic YXRlbGllcjpjaGFudGllci00Mg==");
}

TEST_F(SignInDialog, CancellingShowsTheServersRefusal) {
    require_basic_auth("bureau", "devis-7");
    DialogAnswers dialogs(QStringLiteral("credentials-dialog"), {cancel()});

    EXPECT_EQ(load(crm_url(QStringLiteral("/travalto/"))),
              QStringLiteral("Authentification requise"));
    EXPECT_EQ(dialogs.shown().size(), 1u);
}

TEST_F(SignInDialog, AnotherOriginGetsNoDialog) {
    require_basic_auth("ailleurs", "secret");
    DialogAnswers dialogs(QStringLiteral("credentials-dialog"), {cancel()});

    EXPECT_EQ(load(foreign_url(QStringLiteral("/travalto/"))),
              QStringLiteral("Authentification requise"));
    EXPECT_TRUE(dialogs.shown().empty());
}

// A forward proxy on 127.0.0.1 that wants its own credentials and then answers every request
// itself with a small page; it records the Proxy-Authorization header of each request.
class AuthenticatingProxy : public QObject {
public:
    AuthenticatingProxy(QByteArray credentials, qintptr listening_socket)
        : expected_("Basic " + credentials.toBase64()) {
        listener_.setSocketDescriptor(listening_socket);
        connect(&listener_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = listener_.nextPendingConnection()) {
                connect(client, &QTcpSocket::readyRead, this, [this, client] { serve(*client); });
                connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
    }
    bool listening() const { return listener_.isListening(); }
    const QList<QByteArray>& authorizations() const { return authorizations_; }

private:
    void serve(QTcpSocket& client) {
        QByteArray& request = pending_[&client];
        request += client.readAll();
        if (!request.contains("\r\n\r\n")) {
            return;
        }
        QByteArray authorization;
        for (const QByteArray& line : request.split('\n')) {
            if (line.toLower().startsWith("proxy-authorization:")) {
                authorization = line.mid(line.indexOf(':') + 1).trimmed();
            }
        }
        pending_.remove(&client);
        authorizations_ << authorization;
        if (authorization == expected_) {
            const QByteArray page =
                "<!doctype html><title>" + proxy_page_title.toUtf8() + "</title>";
            client.write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                         "Connection: close\r\nContent-Length: " +
                         QByteArray::number(page.size()) + "\r\n\r\n" + page);
        } else {
            client.write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                         "Proxy-Authenticate: Basic realm=\"Proxy de l'entreprise\"\r\n"
                         "Connection: close\r\nContent-Length: 0\r\n\r\n");
        }
        client.disconnectFromHost();
    }

    QByteArray expected_;
    QTcpServer listener_;
    QHash<QTcpSocket*, QByteArray> pending_;
    QList<QByteArray> authorizations_;
};

TEST_F(SignInDialog, AnAuthenticatingProxyAsksInTheSameDialog) {
    AuthenticatingProxy proxy("poste-12:reseau", proxy_socket);
    ASSERT_TRUE(proxy.listening());
    DialogAnswers dialogs(QStringLiteral("credentials-dialog"),
                          {sign_in(QStringLiteral("poste-12"), QStringLiteral("reseau"))});

    // Loopback addresses never go through a proxy: a name only the proxy serves.
    const QString title = load(QStringLiteral("http://crm.travalto.test/"));

    EXPECT_EQ(title, proxy_page_title);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].texts.join(QStringLiteral(" | ")),
              QStringLiteral("Le proxy 127.0.0.1 demande un identifiant et un mot de passe. | "
                             "« Proxy de l'entreprise » | Identifiant | Mot de passe"));
    EXPECT_EQ(proxy.authorizations().last(), "Basic cG9zdGUtMTI6cmVzZWF1");
}

// A client certificate for "Atelier Durand", issued by a CA of the test's own that the server
// trusts, added to the engine's store. Chromium keeps a certificate choice per server for the
// session, so each of these tests runs in a process of its own.
class ClientCertificate : public ::testing::Test {
protected:
    void SetUp() override {
        const QSslCertificate certificate =
            read_certificate(keys->filePath(QStringLiteral("client.pem")));
        QFile key_file(keys->filePath(QStringLiteral("client.key")));
        ASSERT_TRUE(key_file.open(QIODevice::ReadOnly));
        const QSslKey key(&key_file, QSsl::Rsa);
        ASSERT_FALSE(certificate.isNull());
        ASSERT_FALSE(key.isNull());
        web_host().profile()->clientCertificateStore()->add(certificate, key);
    }

    static QSslCertificate read_certificate(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QSslCertificate(&file) : QSslCertificate();
    }
};

TEST_F(ClientCertificate, IsSentToTheCrmServerOnlyOnceTheUserConfirmsIt) {
    DialogAnswers choosers(QStringLiteral("certificate-chooser"), {[](QDialog& dialog) {
                               press(dialog, QStringLiteral("Utiliser ce certificat"));
                           }});

    // Another origin asking for one gets none, without a dialog.
    EXPECT_EQ(load(foreign_url(QStringLiteral("/travalto/certificat"))),
              QStringLiteral("Aucun certificat client"));
    EXPECT_TRUE(choosers.shown().empty());

    EXPECT_EQ(load(crm_url(QStringLiteral("/travalto/certificat"))),
              QStringLiteral("Certificat : Atelier Durand"));
    ASSERT_EQ(choosers.shown().size(), 1u);
    const Shown& chooser = choosers.shown().front();
    EXPECT_EQ(chooser.title, QStringLiteral("Certificat client"));
    const QString expiry = read_certificate(keys->filePath(QStringLiteral("client.pem")))
                               .expiryDate()
                               .toLocalTime()
                               .toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(chooser.texts.join(QStringLiteral(" | ")),
              QStringLiteral("Le serveur 127.0.0.1:%1 demande un certificat pour vous identifier. "
                             "Choisissez celui à lui présenter : | "
                             "Atelier Durand — émis par CA de test Travalto, valable jusqu'au %2")
                  .arg(server->port())
                  .arg(expiry));
    EXPECT_EQ(chooser.buttons,
              QStringList({QStringLiteral("Utiliser ce certificat"), QStringLiteral("Annuler")}));
}

TEST_F(ClientCertificate, CancelledTheServerIsAnsweredWithoutOne) {
    DialogAnswers choosers(QStringLiteral("certificate-chooser"), {cancel()});

    EXPECT_EQ(load(crm_url(QStringLiteral("/travalto/certificat"))),
              QStringLiteral("Aucun certificat client"));
    EXPECT_EQ(choosers.shown().size(), 1u);
}

// A CA and a client certificate it issued, made with the openssl tool into `dir`.
bool make_client_certificate(const QString& dir) {
    const auto run = [&dir](const QStringList& arguments) {
        QProcess openssl;
        openssl.setWorkingDirectory(dir);
        openssl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        openssl.start(QStringLiteral("openssl"), arguments);
        return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
    };
    const auto rsa = [](const QString& key) {
        return QStringList{QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                           QStringLiteral("-nodes"), QStringLiteral("-keyout"), key};
    };
    return run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} +
               rsa(QStringLiteral("ca.key")) +
               QStringList{QStringLiteral("-out"), QStringLiteral("ca.pem"),
                           QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                           QStringLiteral("/CN=CA de test Travalto")}) &&
           run(QStringList{QStringLiteral("req")} + rsa(QStringLiteral("client.key")) +
               QStringList{QStringLiteral("-out"), QStringLiteral("client.csr"),
                           QStringLiteral("-subj"), QStringLiteral("/CN=Atelier Durand")}) &&
           run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                QStringLiteral("client.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                QStringLiteral("-out"), QStringLiteral("client.pem")});
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    QTemporaryDir keys;
    if (!keys.isValid() || !travalto::make_client_certificate(keys.path())) {
        std::fprintf(stderr, "cannot make the client certificate\n");
        return 2;
    }
    travalto::keys = &keys;
    return travalto::test::with_crm_server(
        [&](travalto::test::DemoServer& demo) {
            travalto::server = &demo;
            // The engine reads the application's proxy as it starts: the proxy's port is bound
            // first. Loopback addresses never go through a proxy, so the other tests reach the
            // server direct.
            const int proxy_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            if (proxy_socket < 0 ||
                ::bind(proxy_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
                ::listen(proxy_socket, 16) != 0 ||
                ::getsockname(proxy_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
                std::fprintf(stderr, "cannot bind the proxy's socket\n");
                return 2;
            }
            travalto::proxy_socket = proxy_socket;
            QNetworkProxy::setApplicationProxy(QNetworkProxy(
                QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), ntohs(address.sin_port)));
            travalto::test::ShellTestSetup setup;
            setup.context = travalto::test::blank_page_context(QStringLiteral("/blank.html"));
            setup.context.config = travalto::config_for_origin(demo.origin());
            setup.commands = travalto::program_commands();
            return travalto::test::run_shell_tests(argc, argv, std::move(setup));
        },
        {QStringLiteral("--client-ca"), keys.filePath(QStringLiteral("ca.pem"))});
}
