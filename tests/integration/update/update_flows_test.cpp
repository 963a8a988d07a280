// The update flows on a real shell against the local server double: real
// HTTPS, releases signed by the minisign tool, installers written to the
// session's temporary directory, toasts caught on the session bus.
#include "support/demo_server.h"
#include "support/log_capture.h"
#include "support/toast_recorder.h"
#include "support/versions.h"

#include "support/manual_clock.h"
#include "support/notification_sync.h"
#include "support/qt_print.h"
#include "support/shell_tests.h"
#include "support/wait.h"
#include "update/fetch_update_info.h"
#include "update/update_channel.h"
#include "update/update_commands.h"
#include "update/update_controller.h"
#include "update/update_toasts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

namespace travalto {

bool operator==(const PendingUpdate& a, const PendingUpdate& b) {
    return a.installer_path == b.installer_path && a.installer_version == b.installer_version;
}

void PrintTo(const PendingUpdate& record, std::ostream* out) {
    *out << "{" << (record.installer_path ? record.installer_path->string() : "-") << ", "
         << record.installer_version.value_or("-") << "}";
}

void PrintTo(const UpdateInfo& info, std::ostream* out) {
    *out << to_json(info).dump();
}

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

using test::shell;

test::DemoServer* server = nullptr;
test::ToastRecorder* recorder = nullptr;
test::ManualClock* clock = nullptr;
// The program's update controller, made anew for every test, as for every run of the program.
std::unique_ptr<UpdateController> updates;
// The versions whose restart it offered, in order.
std::vector<std::string> offered;

const QString installer_log = QDir::temp().filePath(QStringLiteral("demo-installer.log"));

// The program's version, and the release that the server offers unless told otherwise.
const std::string current = test::current_version();
const std::string next = test::next_version();
const QString next_text = QString::fromStdString(next);
const QString next_installer = QStringLiteral("Travalto_Update_v%1.exe").arg(next_text);
const std::string next_download = "/updates/download/" + next_installer.toStdString();

QString temp_file(const QString& name) {
    return QDir::temp().filePath(name);
}

// Every file of the temporary directory that belongs to an installer,
// finished or not.
QStringList update_files() {
    return QDir::temp().entryList({QStringLiteral("Travalto_Update*")}, QDir::Files, QDir::Name);
}

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the event loop until the task has its result.
template <class T> Result<T> finish(QCoro::Task<Result<T>> task) {
    std::optional<Result<T>> result;
    QCoro::connect(std::move(task), qApp, [&](const Result<T>& value) { result.emplace(value); });
    if (!test::wait_until([&] { return result.has_value(); }, 60s)) {
        return fail("the task did not finish");
    }
    return std::move(*result);
}

Result<UpdateInfo> fetch() {
    return finish(fetch_update_info(shell().config(), shell().network()));
}

Result<StagingOutcome> stage(StagingCaller caller = StagingCaller::ManualCheck) {
    return finish(updates->stage(shell(), caller));
}

PendingUpdate record() {
    return updates->staged_release();
}

PendingUpdate staged_record(const std::string& version) {
    return PendingUpdate{std::filesystem::path(temp_file(QStringLiteral("Travalto_Update_v%1.exe")
                                                             .arg(QString::fromStdString(version)))
                                                   .toStdString()),
                         version};
}

json toast(const std::string& summary, const std::string& body) {
    return {{"summary", summary}, {"body", body}};
}

std::vector<json> toasts_seen() {
    std::vector<json> seen;
    for (const json& line : recorder->toasts()) {
        seen.push_back(toast(line.value("summary", ""), line.value("body", "")));
    }
    return seen;
}

// Waits for `count` toasts, then until every toast sent so far has arrived, to catch any extra one.
std::vector<json> toasts_after_flow(std::size_t count) {
    test::wait_until([&] { return recorder->toasts().size() >= count; }, 10s);
    EXPECT_TRUE(test::notification_service_sync());
    return toasts_seen();
}

json update_ready_toast(const std::string& version) {
    return toast("Travalto · mise à jour prête",
                 "La v" + version +
                     " est téléchargée. Clic droit sur l'icône Travalto dans la barre des tâches "
                     "→ « Redémarrer pour appliquer ».");
}

QStringList installer_launches() {
    QStringList launches;
    for (const QByteArray& line : file_bytes(installer_log).split('\n')) {
        if (line.startsWith("pid=")) {
            launches << QString::fromUtf8(line);
        }
    }
    return launches;
}

void restart_server(const std::string& installer = test::DemoServer::installer_path()) {
    const int port = server->port();
    server->stop();
    ASSERT_EQ(server->start(port, installer), "");
    ASSERT_EQ(server->port(), port);
}

using test::exit_code_of;

// A critical-release check of the last controller still sleeps on the shared clock: woken, it
// finds its controller gone and ends. The time of day is then set back where it was.
void end_checks_left_running() {
    if (clock->sleepers().empty()) {
        return;
    }
    clock->advance(critical_check_interval);
    clock->jump(-std::chrono::milliseconds(critical_check_interval));
}

// A controller followed as the program follows it: the offer first, as the tray takes it, then
// the toasts.
void fresh_controller() {
    updates.reset();
    end_checks_left_running();
    updates = std::make_unique<UpdateController>();
    offered.clear();
    QObject::connect(updates.get(), &UpdateController::restart_offered,
                     [](const std::string& version) {
                         offered.push_back(version);
                         // The restart is offered before the toast announces it.
                         EXPECT_TRUE(recorder->toasts().empty());
                     });
    show_update_toasts(*updates);
}

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override { fresh_state(); }

    // No switch set, nothing staged, nothing logged or shown yet.
    static void fresh_state() {
        server->reset();
        fresh_controller();
        for (const QString& name : update_files()) {
            QFile::remove(temp_file(name));
        }
        QFile::remove(installer_log);
        recorder->clear();
        test::LogCapture::clear();
    }
};

// ---------------------------------------------------------------- information

struct InfoCase {
    const char* name;
    json settings;
    std::optional<UpdateInfo> expected;
    std::string error;
};

const std::string base_body = R"("available":true,"current_version":"0.1.22","critical":false)";
const UpdateInfo minimal_info{true,  "0.1.22",     std::nullopt, std::nullopt,
                              false, std::nullopt, std::nullopt};
const UpdateInfo no_content_info{false, "0.1.22",     std::nullopt, std::nullopt,
                                 false, std::nullopt, std::nullopt};

json body(const std::string& text) {
    return {{"info", {{"body", text}}}};
}

using UpdateInformation = UpdateTest;

TEST_F(UpdateInformation, DecodesEveryAnswerOfTheEndpointOrFailsWithItsText) {
    const std::string decode_error = "error decoding response body";
    const std::vector<InfoCase> cases{
        {"full record",
         {{"info",
           {{"fields",
             {{"available", true},
              {"current_version", "0.1.22"},
              {"new_version", next},
              {"kind", "security"},
              {"critical", true},
              {"notes", "Corrections de sécurité"},
              {"pub_date", "2026-12-01T09:00:00Z"}}}}}},
         UpdateInfo{true, "0.1.22", next, "security", true, "Corrections de sécurité",
                    "2026-12-01T09:00:00Z"},
         {}},
        {"only the required keys", body("{" + base_body + "}"), minimal_info, {}},
        {"nulls for the optional keys",
         body(R"({"available":true,"current_version":"0.1.22","new_version":null,"kind":null,)"
              R"("critical":false,"notes":null,"pub_date":null})"),
         minimal_info,
         {}},
        {"whitespace around the object", body(" \t\r\n{" + base_body + "}\n "), minimal_info, {}},
        {"unknown keys of any type",
         body(R"({"extra":{"a":[1,{"b":null}]},"list":[true,"x"],"n":null,"x":1.5,)" + base_body +
              R"(,"more":"text"})"),
         minimal_info,
         {}},
        {"204", {{"info", {{"status", 204}}}}, no_content_info, {}},
        {"redirect to a 204",
         {{"info",
           {{"status", 204},
            {"redirect_to", "/updates/info.php?target=windows&arch=x86_64&version=0.1.22&hop=1"}}}},
         no_content_info,
         {}},
        {"404", {{"info", {{"status", 404}}}}, std::nullopt, "info.php HTTP 404 Not Found"},
        {"500",
         {{"info", {{"status", 500}}}},
         std::nullopt,
         "info.php HTTP 500 Internal Server Error"},
        {"status without a phrase",
         {{"info", {{"status", 599}}}},
         std::nullopt,
         "info.php HTTP 599 <unknown status code>"},
        // Statuses that the network layer reports as errors of its own.
        {"400", {{"info", {{"status", 400}}}}, std::nullopt, "info.php HTTP 400 Bad Request"},
        {"407",
         {{"info", {{"status", 407}}}},
         std::nullopt,
         "info.php HTTP 407 Proxy Authentication Required"},
        {"418", {{"info", {{"status", 418}}}}, std::nullopt, "info.php HTTP 418 I'm a teapot"},
        {"repeated key inside an unknown key",
         body("{" + base_body + R"(,"x":{"a":1,"a":2}})"),
         minimal_info,
         {}},
        {"byte-order mark", body("\xEF\xBB\xBF{" + base_body + "}"), std::nullopt, decode_error},
        {"duplicate key", body(R"({"available":false,)" + base_body + "}"), std::nullopt,
         decode_error},
        {"missing critical", body(R"({"available":true,"current_version":"0.1.22"})"), std::nullopt,
         decode_error},
        {"null critical", body(R"({"available":true,"current_version":"0.1.22","critical":null})"),
         std::nullopt, decode_error},
        {"string where a boolean belongs",
         body(R"({"available":"true","current_version":"0.1.22","critical":false})"), std::nullopt,
         decode_error},
        {"number where a text belongs",
         body(R"({"available":true,"current_version":"0.1.22","critical":false,"notes":1})"),
         std::nullopt, decode_error},
        {"trailing data", body("{" + base_body + "} {}"), std::nullopt, decode_error},
        {"not an object", body("[]"), std::nullopt, decode_error},
        {"empty 200 body", body(""), std::nullopt, decode_error},
    };
    for (const InfoCase& row : cases) {
        SCOPED_TRACE(row.name);
        server->reset();
        server->set(row.settings);
        const auto info = fetch();
        if (row.expected) {
            ASSERT_TRUE(info.ok()) << info.error();
            EXPECT_EQ(*info, *row.expected);
        } else {
            ASSERT_FALSE(info.ok());
            EXPECT_EQ(info.error(), row.error);
        }
    }
}

TEST_F(UpdateInformation, ReadsABodyUpTo1MiBAndRefusesALargerOne) {
    const auto plain = fetch();
    ASSERT_TRUE(plain.ok()) << plain.error();
    server->set({{"info", {{"pad_to_bytes", 1 << 20}}}});
    const auto at_limit = fetch();
    ASSERT_TRUE(at_limit.ok()) << at_limit.error();
    EXPECT_EQ(*at_limit, *plain);

    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "without a length" : "with its length");
        server->set({{"info", {{"pad_to_bytes", (1 << 20) + 1}, {"chunked", chunked}}}});
        const auto over = fetch();
        ASSERT_FALSE(over.ok());
        EXPECT_EQ(over.error(), "info.php response larger than 1 MiB");
    }
}

TEST_F(UpdateInformation, SendsOnePlainGetWithTheFixedQuery) {
    ASSERT_TRUE(fetch().ok());
    const auto requests = server->requests_to("/updates/info.php");
    ASSERT_EQ(requests.size(), 1u);
    const json& request = requests.front();
    EXPECT_EQ(request["method"], "GET");
    EXPECT_EQ(request["query"], "target=windows&arch=x86_64&version=" + current);
    EXPECT_EQ(request["headers"].value("accept", ""), "*/*");
    EXPECT_FALSE(request["headers"].contains("cookie")) << request.dump();
    EXPECT_FALSE(request["headers"].contains("authorization")) << request.dump();
    EXPECT_TRUE(server->requests_to("/updates/check.php").empty());
}

TEST_F(UpdateInformation, FollowsAtMostTenRedirectsInARow) {
    server->set(
        {{"info", {{"redirect_to", "/updates/info.php?hop={hop}"}, {"redirect_count", -1}}}});
    const auto info = fetch();
    ASSERT_FALSE(info.ok());
    EXPECT_FALSE(info.error().empty());
    // The hops reached, each once however often HTTP sent its request again on a new connection.
    std::set<std::string> hops;
    for (const json& request : server->requests_to("/updates/info.php")) {
        hops.insert(request["query"].get<std::string>());
    }
    std::set<std::string> ten_redirects{"target=windows&arch=x86_64&version=" + current};
    for (int hop = 1; hop <= 10; ++hop) {
        ten_redirects.insert("hop=" + std::to_string(hop));
    }
    EXPECT_EQ(hops, ten_redirects) << info.error();
}

TEST_F(UpdateInformation, FailsWithTheClientTextWhenTheServerIsGone) {
    server->stop();
    const auto info = fetch();
    restart_server();
    ASSERT_FALSE(info.ok());
    EXPECT_EQ(info.error(), "Connection refused");
}

TEST_F(UpdateInformation, CommandAnswersTheRecordWithNullsOrRejectsWithTheText) {
    const auto call = [] {
        return finish(check_for_updates_command(shell(), CommandCaller{}, json::object()));
    };
    server->set({{"info", {{"status", 204}}}});
    const auto empty = call();
    ASSERT_TRUE(empty.ok()) << empty.error();
    // Web content receives the seven keys in the record's own order.
    EXPECT_EQ(empty->dump(), R"({"available":false,"current_version":")" + current +
                                 R"(","new_version":null,)"
                                 R"("kind":null,"critical":false,"notes":null,"pub_date":null})");

    server->reset();
    server->set({{"info", {{"status", 500}}}});
    const auto failed = call();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "info.php HTTP 500 Internal Server Error");
    EXPECT_EQ(record(), PendingUpdate{});
    EXPECT_TRUE(test::LogCapture::lines().isEmpty());
}

// ---------------------------------------------------------------- channel

struct ChannelCase {
    const char* name;
    json settings;
    std::optional<std::string> staged; // nothing: no release, unless `error` is set
    std::string error;
    bool error_is_prefix = false;
};

using SignedUpdateChannel = UpdateTest;

TEST_F(SignedUpdateChannel, StagesOnlyANewerReleaseWithAnAddressAndASignature) {
    const std::string manifest_error = "error decoding release manifest: ";
    const std::vector<ChannelCase> cases{
        {"204", {{"check", {{"status", 204}}}}, std::nullopt, {}},
        {"same version",
         {{"check", {{"version", current}, {"force_manifest", true}}}},
         std::nullopt,
         {}},
        {"same version with a v",
         {{"check", {{"version", "v" + current}, {"force_manifest", true}}}},
         std::nullopt,
         {}},
        {"older version",
         {{"check", {{"version", "0.1.21"}, {"force_manifest", true}}}},
         std::nullopt,
         {}},
        {"pre-release of the running version",
         {{"check", {{"version", current + "-rc.1"}, {"force_manifest", true}}}},
         std::nullopt,
         {}},
        {"newer version with a v", {{"check", {{"version", "v0.1.24"}}}}, "0.1.24", {}},
        {"top-level url and signature", {{"check", {{"top_level", true}}}}, next, {}},
        {"legacy signature", {{"download", {{"legacy_signature", true}}}}, next, {}},
        {"500",
         {{"check", {{"status", 500}}}},
         std::nullopt,
         "Could not fetch a valid release JSON from the remote"},
        {"404",
         {{"check", {{"status", 404}}}},
         std::nullopt,
         "Could not fetch a valid release JSON from the remote"},
        {"malformed manifest",
         {{"check", {{"body", "{\"version\":"}}}},
         std::nullopt,
         manifest_error,
         true},
        {"manifest not an object",
         {{"check", {{"body", "[1]"}}}},
         std::nullopt,
         manifest_error,
         true},
        {"version not semantic",
         {{"check", {{"version", "1.0"}}}},
         std::nullopt,
         manifest_error,
         true},
        {"bad pub_date",
         {{"check", {{"fields", {{"pub_date", "hier"}}}}}},
         std::nullopt,
         manifest_error,
         true},
        {"no url",
         {{"check", {{"omit_url", true}}}},
         std::nullopt,
         "the `url` field was not set on the updater response"},
        {"no signature",
         {{"check", {{"omit_signature", true}}}},
         std::nullopt,
         "the `signature` field was not set on the updater response"},
        {"another platform",
         {{"check", {{"platform_key", "linux-x86_64"}}}},
         std::nullopt,
         "the platform `windows-x86_64` was not found in the response `platforms` object"},
        {"only an installer-kind entry",
         {{"check", {{"platform_key", "windows-x86_64-nsis"}}}},
         std::nullopt,
         "the platform `windows-x86_64` was not found in the response `platforms` object"},
        {"download 404",
         {{"download", {{"status", 404}}}},
         std::nullopt,
         "Download request failed with status: 404 Not Found"},
        {"check 400",
         {{"check", {{"status", 400}}}},
         std::nullopt,
         "Could not fetch a valid release JSON from the remote"},
        {"check 407",
         {{"check", {{"status", 407}}}},
         std::nullopt,
         "Could not fetch a valid release JSON from the remote"},
        {"download 400",
         {{"download", {{"status", 400}}}},
         std::nullopt,
         "Download request failed with status: 400 Bad Request"},
        {"download 407",
         {{"download", {{"status", 407}}}},
         std::nullopt,
         "Download request failed with status: 407 Proxy Authentication Required"},
        {"download 418",
         {{"download", {{"status", 418}}}},
         std::nullopt,
         "Download request failed with status: 418 I'm a teapot"},
        {"leap second in a half-hour zone",
         {{"check", {{"fields", {{"pub_date", "1991-01-01T05:29:60+05:30"}}}}}},
         next,
         {}},
        {"plain-HTTP download address",
         {{"check",
           {{"fields",
             {{"platforms",
               {{"windows-x86_64", {{"url", "http://127.0.0.1:9" + next_download}}}}}}}}}},
         std::nullopt,
         "The update's download `url` must use a secure protocol like `https`."},
        {"manifest over 1 MiB",
         {{"check", {{"pad_to_bytes", (1 << 20) + 1}}}},
         std::nullopt,
         "The release JSON from the remote is larger than 1 MiB"},
        {"manifest over 1 MiB without a length",
         {{"check", {{"pad_to_bytes", (1 << 20) + 1}, {"chunked", true}}}},
         std::nullopt,
         "The release JSON from the remote is larger than 1 MiB"},
        // The length alone refuses it: the rest of the body would take an hour.
        {"installer announced over 1 GiB",
         {{"download", {{"announce_length", (1LL << 30) + 1}, {"chunk_delay_ms", 3600000}}}},
         std::nullopt,
         "Download request failed: the installer is larger than 1 GiB"},
    };
    for (const ChannelCase& row : cases) {
        SCOPED_TRACE(row.name);
        fresh_state();
        server->set(row.settings);
        const auto outcome = stage();
        const bool downloaded = !server
                                     ->requests_to("/updates/download/Travalto_Update_v" +
                                                   row.staged.value_or(next) + ".exe")
                                     .empty();
        if (!row.error.empty()) {
            ASSERT_FALSE(outcome.ok());
            if (row.error_is_prefix) {
                EXPECT_EQ(outcome.error().rfind(row.error, 0), 0u) << outcome.error();
            } else {
                EXPECT_EQ(outcome.error(), row.error);
            }
            EXPECT_EQ(record(), PendingUpdate{});
            EXPECT_TRUE(update_files().isEmpty()) << update_files().join(',').toStdString();
        } else if (!row.staged) {
            ASSERT_TRUE(outcome.ok()) << outcome.error();
            EXPECT_FALSE(outcome->has_value());
            EXPECT_FALSE(downloaded);
            EXPECT_EQ(record(), PendingUpdate{});
            EXPECT_TRUE(update_files().isEmpty());
        } else {
            ASSERT_TRUE(outcome.ok()) << outcome.error();
            EXPECT_EQ(*outcome, row.staged);
            EXPECT_EQ(record(), staged_record(*row.staged));
            EXPECT_EQ(update_files(), QStringList{QStringLiteral("Travalto_Update_v%1.exe")
                                                      .arg(QString::fromStdString(*row.staged))});
        }
    }
}

TEST_F(SignedUpdateChannel, AsksForJsonThenForTheInstallerBytes) {
    const auto outcome = stage();
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["path"], "/updates/check.php");
    EXPECT_EQ(requests[0]["query"], "target=windows&arch=x86_64&version=" + current);
    EXPECT_EQ(requests[0]["headers"].value("accept", ""), "application/json");
    EXPECT_EQ(requests[1]["path"], next_download);
    EXPECT_EQ(requests[1]["headers"].value("accept", ""), "application/octet-stream");
    for (const json& request : requests) {
        EXPECT_FALSE(request["headers"].contains("cookie")) << request.dump();
    }
}

TEST_F(SignedUpdateChannel, RefusesAnEndpointThatIsNotHttps) {
    AppConfig config = shell().config();
    config.update_endpoint = "http://127.0.0.1:" + std::to_string(server->port()) +
                             "/updates/check.php?target={{target}}&arch={{arch}}"
                             "&version={{current_version}}";
    const auto channel = UpdateChannel::from_config(config, shell().network());
    ASSERT_FALSE(channel.ok());
    EXPECT_EQ(channel.error(),
              "The configured updater endpoint must use a secure protocol like `https`.");
}

TEST_F(SignedUpdateChannel, RefusesARedirectFromHttpsToHttp) {
    server->set({{"check",
                  {{"redirect_to",
                    "http://127.0.0.1:" + std::to_string(server->port()) + "/updates/check.php"},
                   {"redirect_count", -1}}}});
    const auto outcome = stage();
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "Insecure redirect");
    EXPECT_EQ(server->requests_to("/updates/check.php").size(), 1u);
    EXPECT_EQ(record(), PendingUpdate{});
}

// ---------------------------------------------------------------- staging

using Staging = UpdateTest;

TEST_F(Staging, WritesTheVerifiedInstallerExecutableAndRecordsIt) {
    const auto outcome = stage();
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(*outcome, next);
    EXPECT_EQ(record(), staged_record(next));
    const QString path = temp_file(next_installer);
    EXPECT_EQ(file_bytes(path), test::DemoServer::installer_bytes());
    EXPECT_TRUE(QFileInfo(path).permissions().testFlag(QFileDevice::ExeOwner));
    // The manual check's staging writes no log line.
    EXPECT_TRUE(test::LogCapture::lines().isEmpty())
        << test::LogCapture::lines().join('|').toStdString();
}

TEST_F(Staging, StagingTheSameVersionTwiceRewritesTheOneFile) {
    ASSERT_TRUE(stage().ok());
    const auto again = stage();
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(server->requests_to(next_download).size(), 2u);
    EXPECT_EQ(update_files(), QStringList{next_installer});
    EXPECT_EQ(record(), staged_record(next));
    EXPECT_EQ(file_bytes(temp_file(next_installer)), test::DemoServer::installer_bytes());
}

TEST_F(Staging, ALaterVersionKeepsTheEarlierFileAndTakesTheRecord) {
    ASSERT_TRUE(stage().ok());
    server->set({{"check", {{"version", "0.1.24"}}}});
    const auto later = stage();
    ASSERT_TRUE(later.ok()) << later.error();
    EXPECT_EQ(update_files(),
              (QStringList{next_installer, QStringLiteral("Travalto_Update_v0.1.24.exe")}));
    EXPECT_EQ(record(), staged_record("0.1.24"));
}

TEST_F(Staging, AFailedWriteLeavesNoPartialFileAndTheRecordAsItWas) {
    ASSERT_TRUE(stage().ok());
    // A directory where the next installer should go: the file cannot take its place.
    ASSERT_TRUE(QDir::temp().mkdir(QStringLiteral("Travalto_Update_v0.1.24.exe")));
    server->set({{"check", {{"version", "0.1.24"}}}});
    const auto outcome = stage();
    QDir(temp_file(QStringLiteral("Travalto_Update_v0.1.24.exe"))).removeRecursively();

    ASSERT_FALSE(outcome.ok());
    EXPECT_FALSE(outcome.error().empty());
    EXPECT_EQ(record(), staged_record(next));
    EXPECT_EQ(update_files(), QStringList{next_installer});
}

TEST_F(Staging, APlantedLinkAtTheInstallerNameIsReplacedNotFollowed) {
    const QString victim = temp_file(QStringLiteral("someone-elses-file"));
    QFile planted(victim);
    ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    planted.write("not yours");
    planted.close();
    const QString path = temp_file(next_installer);
    ASSERT_TRUE(QFile::link(victim, path));

    const auto outcome = stage();
    const QByteArray victim_bytes = file_bytes(victim);
    QFile::remove(victim);

    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(victim_bytes, "not yours");
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(file_bytes(path), test::DemoServer::installer_bytes());
    EXPECT_EQ(record(), staged_record(next));
}

// Starts a staging; the result lands in `result` while the event loop runs.
void start_staging(std::optional<Result<StagingOutcome>>& result) {
    QCoro::connect(updates->stage(shell(), StagingCaller::ManualCheck), qApp,
                   [&result](const Result<StagingOutcome>& value) { result.emplace(value); });
}

// Bytes written so far to installer files of the temporary directory.
qint64 bytes_on_disk() {
    qint64 total = 0;
    for (const QString& name : update_files()) {
        total += QFileInfo(temp_file(name)).size();
    }
    return total;
}

TEST_F(Staging, ATrickleCutOffMidwayLeavesNothingStaged) {
    server->set({{"download", {{"chunk_delay_ms", 200}, {"pad_to_bytes", 1 << 20}}}});
    std::optional<Result<StagingOutcome>> result;
    start_staging(result);
    ASSERT_TRUE(test::wait_until([] { return bytes_on_disk() > 0; }, 60s));
    // Bytes are arriving, yet nothing stands at the installer's name.
    EXPECT_FALSE(QFileInfo::exists(temp_file(next_installer)));
    EXPECT_FALSE(result.has_value());

    server->stop();
    const bool finished = test::wait_until([&] { return result.has_value(); }, 60s);
    restart_server();
    ASSERT_TRUE(finished);
    ASSERT_FALSE(result->ok());
    EXPECT_FALSE(result->error().empty());
    EXPECT_EQ(record(), PendingUpdate{});
    EXPECT_TRUE(update_files().isEmpty()) << update_files().join(',').toStdString();
}

// A 50 MB installer of incompressible bytes, made once.
QString large_installer() {
    const QString path = temp_file(QStringLiteral("large-installer.bin"));
    if (QFileInfo(path).size() == 50'000'000) {
        return path;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    std::mt19937_64 random(7);
    QByteArray block(1'000'000, '\0');
    for (int i = 0; i < 50; ++i) {
        for (qsizetype at = 0; at + 8 <= block.size(); at += 8) {
            const std::uint64_t value = random();
            std::memcpy(block.data() + at, &value, 8);
        }
        file.write(block);
    }
    return path;
}

TEST_F(Staging, BothSignatureKindsVerifyAStreamed50MBInstaller) {
    const QString installer = large_installer();
    ASSERT_FALSE(installer.isEmpty());
    restart_server(installer.toStdString());
    const QByteArray expected = file_bytes(installer);
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "Ed" : "ED");
        fresh_state();
        server->set({{"download", {{"legacy_signature", legacy}}}});
        const auto outcome = stage();
        ASSERT_TRUE(outcome.ok()) << outcome.error();
        EXPECT_EQ(record(), staged_record(next));
        EXPECT_EQ(update_files(), QStringList{next_installer});
        EXPECT_TRUE(file_bytes(temp_file(next_installer)) == expected);
    }
    restart_server();
    QFile::remove(installer);
}

struct AttackCase {
    const char* name;
    json settings;
    std::string error;
    bool error_is_prefix = false;
};

TEST_F(Staging, EveryAttackLeavesTheEarlierInstallerStagedAndIntact) {
    const std::vector<AttackCase> cases{
        {"signature by another key",
         {{"download", {{"sign_with_other_key", true}}}},
         "The signature was created with a different key than the one provided."},
        {"modified installer", {{"download", {{"tamper", true}}}}, "signature verification failed"},
        {"modified trusted comment",
         {{"download", {{"tamper_trusted_comment", true}}}},
         "the trusted comment signature is invalid"},
        {"truncated download",
         {{"download", {{"truncate_bytes", 1000}}}},
         "signature verification failed"},
        {"failing download",
         {{"download", {{"status", 500}}}},
         "Download request failed with status: 500 Internal Server Error"},
        {"connection lost mid-download",
         {{"download", {{"drop_connection", true}}}},
         "Connection closed"},
        {"version not semantic",
         {{"check", {{"version", next + ".exe"}}}},
         "error decoding release manifest: ",
         true},
    };
    const QString staged_path = temp_file(next_installer);
    for (const AttackCase& row : cases) {
        SCOPED_TRACE(row.name);
        fresh_state();
        ASSERT_TRUE(stage().ok());
        const QDateTime written = QFileInfo(staged_path).lastModified();
        server->set(row.settings);

        const auto outcome = stage(StagingCaller::BootCriticalCheck);
        ASSERT_FALSE(outcome.ok());
        if (row.error_is_prefix) {
            EXPECT_EQ(outcome.error().rfind(row.error, 0), 0u) << outcome.error();
        } else {
            EXPECT_EQ(outcome.error(), row.error);
        }
        EXPECT_EQ(record(), staged_record(next));
        EXPECT_EQ(update_files(), QStringList{next_installer});
        EXPECT_EQ(file_bytes(staged_path), test::DemoServer::installer_bytes());
        EXPECT_EQ(QFileInfo(staged_path).lastModified(), written);
        EXPECT_TRUE(QFileInfo(staged_path).isExecutable());
    }
}

// ---------------------------------------------------------------- launch

using InstallerLaunch = UpdateTest;

TEST_F(InstallerLaunch, WarnsWhenNothingIsStaged) {
    QCoro::waitFor(updates->apply(shell()));
    EXPECT_EQ(
        test::LogCapture::lines(),
        QStringList{QStringLiteral("WARN Apply update appelé mais aucune update en attente")});
    EXPECT_TRUE(installer_launches().isEmpty());
}

TEST_F(InstallerLaunch, ADeletedInstallerIsAnErrorAndTheProgramStays) {
    ASSERT_TRUE(stage().ok());
    const QString path = temp_file(next_installer);
    ASSERT_TRUE(QFile::remove(path));

    const int code = exit_code_of([] { updates->apply(shell()); }, 1500ms);

    EXPECT_EQ(test::LogCapture::lines(),
              (QStringList{QStringLiteral("INFO Lancement de l'installeur silencieux : ") + path,
                           QStringLiteral("ERROR Impossible de lancer l'installeur : No such file "
                                          "or directory")}));
    EXPECT_EQ(code, 99) << "the program must keep running";
    EXPECT_EQ(record(), staged_record(next));
    EXPECT_TRUE(installer_launches().isEmpty());
}

// ---------------------------------------------------------------- boot check

using BootCriticalCheck = UpdateTest;

const QString no_critical =
    QStringLiteral("INFO Pas de maj critical en attente — pas de download silencieux");

QString critical_line(const QString& version) {
    return QStringLiteral("INFO ⚠ Mise à jour CRITICAL détectée : v%1 — téléchargement silencieux")
        .arg(version);
}

// Starts the check, lets its four seconds pass on the test's clock and waits for the end of that
// first check: the next one is then waiting its six hours.
void run_boot_check() {
    updates->boot_critical_check(shell());
    ASSERT_TRUE(clock->wait_for_sleeper(4000ms));
    clock->advance(4000ms);
    ASSERT_TRUE(clock->wait_for_sleeper(critical_check_interval));
}

TEST_F(BootCriticalCheck, DoesNothingButLogWithoutACriticalRelease) {
    const std::vector<std::pair<const char*, json>> cases{
        {"available, not critical", json::object()},
        {"critical, not available",
         {{"info", {{"fields", {{"available", false}, {"critical", true}}}}}}},
        {"204", {{"info", {{"status", 204}}}}},
    };
    for (const auto& [name, settings] : cases) {
        SCOPED_TRACE(name);
        fresh_state();
        server->set(settings);
        run_boot_check();
        EXPECT_EQ(test::LogCapture::lines(), QStringList{no_critical});
        EXPECT_TRUE(server->requests_to("/updates/check.php").empty());
        EXPECT_TRUE(offered.empty());
        EXPECT_EQ(record(), PendingUpdate{});
    }
    EXPECT_TRUE(toasts_after_flow(0).empty());
}

TEST_F(BootCriticalCheck, StagesTheChannelsReleaseThenOffersAndAnnouncesIt) {
    // The information endpoint announces the next version; the channel's manifest decides: 0.1.24.
    server->set({{"info", {{"fields", {{"critical", true}}}}}, {"check", {{"version", "0.1.24"}}}});
    run_boot_check();
    EXPECT_EQ(
        test::LogCapture::lines(),
        (QStringList{critical_line(next_text), QStringLiteral("INFO Critical update downloaded")}));
    EXPECT_EQ(offered, std::vector<std::string>{"0.1.24"});
    EXPECT_EQ(record(), staged_record("0.1.24"));
    EXPECT_EQ(toasts_after_flow(1), std::vector<json>{update_ready_toast("0.1.24")});
}

TEST_F(BootCriticalCheck, ShowsAQuestionMarkWithoutANewVersion) {
    server->set(body(R"({"available":true,"current_version":"0.1.22","critical":true})"));
    run_boot_check();
    EXPECT_EQ(test::LogCapture::lines(),
              (QStringList{critical_line(QStringLiteral("?")),
                           QStringLiteral("INFO Critical update downloaded")}));
    EXPECT_EQ(offered, std::vector<std::string>{next});
    EXPECT_EQ(toasts_after_flow(1), std::vector<json>{update_ready_toast(next)});
}

TEST_F(BootCriticalCheck, EndsQuietlyWhenTheChannelHasNothing) {
    server->set({{"info", {{"fields", {{"critical", true}}}}}, {"check", {{"status", 204}}}});
    run_boot_check();
    EXPECT_EQ(test::LogCapture::lines(), QStringList{critical_line(next_text)});
    EXPECT_TRUE(server->requests_to(next_download).empty());
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(record(), PendingUpdate{});
    EXPECT_TRUE(toasts_after_flow(0).empty());
}

TEST_F(BootCriticalCheck, LogsABadSignatureAfterTheDownload) {
    server->set({{"info", {{"fields", {{"critical", true}}}}},
                 {"download", {{"sign_with_other_key", true}}}});
    run_boot_check();
    EXPECT_EQ(
        test::LogCapture::lines(),
        (QStringList{critical_line(next_text), QStringLiteral("INFO Critical update downloaded"),
                     QStringLiteral("WARN Boot critical check failed: The signature was "
                                    "created with a different key than the one provided.")}));
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(record(), PendingUpdate{});
    EXPECT_TRUE(update_files().isEmpty());
    EXPECT_TRUE(toasts_after_flow(0).empty());
}

TEST_F(BootCriticalCheck, LogsAnUnreachableServer) {
    server->stop();
    run_boot_check();
    restart_server();
    EXPECT_EQ(test::LogCapture::lines(),
              QStringList{QStringLiteral("WARN Boot check info failed: Connection refused")});
    EXPECT_TRUE(offered.empty());
}

TEST_F(BootCriticalCheck, AsksOnlyAfterFourSeconds) {
    server->set({{"info", {{"fields", {{"critical", true}}}}}});
    auto task = updates->boot_critical_check(shell());
    ASSERT_TRUE(clock->wait_for_sleeper(4000ms));
    clock->advance(3999ms);
    // Still waiting one millisecond before its time: nothing asked yet.
    EXPECT_EQ(clock->sleepers(), std::vector<std::chrono::milliseconds>{4000ms});
    EXPECT_FALSE(task.isReady());
    EXPECT_TRUE(server->requests_to("/updates/info.php").empty());
    clock->advance(1ms);
    EXPECT_TRUE(clock->sleepers().empty());
    ASSERT_TRUE(test::wait_until([&] { return !offered.empty(); }, 20s));
    EXPECT_EQ(server->requests_to("/updates/info.php").size(), 1u);
    EXPECT_EQ(offered, std::vector<std::string>{next});
    EXPECT_EQ(toasts_after_flow(1), std::vector<json>{update_ready_toast(next)});
}

// The time of day jumps an hour back, then a day forward, during the wait: the check still asks
// once, four seconds after its start, neither an hour late nor at once.
TEST_F(BootCriticalCheck, ClockJumpsDuringTheWaitMoveNeitherItsTimeNorItsCount) {
    server->set({{"info", {{"fields", {{"critical", true}}}}}});
    auto task = updates->boot_critical_check(shell());
    ASSERT_TRUE(clock->wait_for_sleeper(4000ms));
    clock->advance(1000ms);
    clock->jump(-std::chrono::hours(1));
    clock->advance(1000ms);
    clock->jump(std::chrono::hours(24));
    EXPECT_EQ(clock->sleepers(), std::vector<std::chrono::milliseconds>{4000ms});
    EXPECT_TRUE(server->requests_to("/updates/info.php").empty());
    clock->advance(1999ms);
    EXPECT_FALSE(task.isReady());
    EXPECT_TRUE(server->requests_to("/updates/info.php").empty());
    clock->advance(1ms);
    ASSERT_TRUE(test::wait_until([&] { return !offered.empty(); }, 20s));
    EXPECT_EQ(server->requests_to("/updates/info.php").size(), 1u);
    EXPECT_EQ(offered, std::vector<std::string>{next});
    clock->jump(std::chrono::hours(1) - std::chrono::hours(24));
}

TEST_F(BootCriticalCheck, AnInstallerStagedMeanwhileEndsItWithoutARequest) {
    server->set({{"info", {{"fields", {{"critical", true}}}}}});
    updates->boot_critical_check(shell());
    ASSERT_TRUE(clock->wait_for_sleeper(4000ms));
    QCoro::waitFor(updates->check_manually(shell()));
    // The manual check's offer; the boot check adds none.
    ASSERT_EQ(offered, std::vector<std::string>{next});
    clock->advance(4000ms);
    ASSERT_TRUE(clock->wait_for_sleeper(critical_check_interval));

    EXPECT_TRUE(server->requests_to("/updates/info.php").empty());
    EXPECT_EQ(server->requests_to("/updates/check.php").size(), 1u);
    EXPECT_EQ(offered, std::vector<std::string>{next});
    EXPECT_TRUE(test::LogCapture::lines().isEmpty())
        << test::LogCapture::lines().join('|').toStdString();
    EXPECT_EQ(toasts_after_flow(1), std::vector<json>{update_ready_toast(next)});
}

// While the program runs, the same silent check comes back every six hours, with the boot
// check's log lines, and only once the one before it has ended.
TEST_F(BootCriticalCheck, ChecksAgainEverySixHoursUntilACriticalReleaseIsStaged) {
    run_boot_check();
    ASSERT_EQ(test::LogCapture::lines(), QStringList{no_critical});
    ASSERT_EQ(server->requests_to("/updates/info.php").size(), 1u);

    // A minute early: nothing asked.
    clock->advance(critical_check_interval - std::chrono::minutes(1));
    EXPECT_EQ(server->requests_to("/updates/info.php").size(), 1u);
    server->set({{"info", {{"fields", {{"critical", true}}}}}});
    clock->advance(std::chrono::minutes(1));
    ASSERT_TRUE(test::wait_until([] { return !offered.empty(); }, 20s));
    EXPECT_EQ(test::LogCapture::lines(),
              (QStringList{no_critical, critical_line(next_text),
                           QStringLiteral("INFO Critical update downloaded")}));
    EXPECT_EQ(record(), staged_record(next));
    EXPECT_EQ(toasts_after_flow(1), std::vector<json>{update_ready_toast(next)});

    // Staged: the next round asks nothing, and the check keeps waiting.
    ASSERT_TRUE(clock->wait_for_sleeper(critical_check_interval));
    clock->advance(critical_check_interval);
    ASSERT_TRUE(clock->wait_for_sleeper(critical_check_interval));
    EXPECT_EQ(server->requests_to("/updates/info.php").size(), 2u);
    EXPECT_EQ(server->requests_to("/updates/check.php").size(), 1u);
    EXPECT_EQ(offered, std::vector<std::string>{next});
}

// A round that comes while a staging is under way (the tray's, its manifest held back) asks
// nothing; once that staging has failed, the next round asks again.
TEST_F(BootCriticalCheck, ARoundDuringAStagingUnderWayAsksNothing) {
    run_boot_check();
    ASSERT_EQ(server->requests_to("/updates/info.php").size(), 1u);

    server->set({{"check", {{"delay_ms", 8000}, {"status", 503}}}});
    auto manual = updates->check_manually(shell());
    ASSERT_TRUE(
        test::wait_until([] { return !server->requests_to("/updates/check.php").empty(); }));
    clock->advance(critical_check_interval);
    ASSERT_TRUE(clock->wait_for_sleeper(critical_check_interval));
    EXPECT_EQ(server->requests_to("/updates/info.php").size(), 1u);

    QCoro::waitFor(manual);
    ASSERT_EQ(record(), PendingUpdate{});
    clock->advance(critical_check_interval);
    ASSERT_TRUE(clock->wait_for_sleeper(critical_check_interval));
    EXPECT_EQ(server->requests_to("/updates/info.php").size(), 2u);
    EXPECT_EQ(test::LogCapture::lines(), (QStringList{no_critical, no_critical}));
}

// ---------------------------------------------------------------- manual check

using ManualUpdateCheck = UpdateTest;

void run_manual_check() {
    QCoro::waitFor(updates->check_manually(shell()));
}

TEST_F(ManualUpdateCheck, SaysUpToDateWhenTheChannelHasNothingNewer) {
    const std::vector<std::pair<const char*, json>> cases{
        {"204", {{"check", {{"status", 204}}}}},
        {"same version", {{"check", {{"version", current}, {"force_manifest", true}}}}},
    };
    for (const auto& [name, settings] : cases) {
        SCOPED_TRACE(name);
        fresh_state();
        server->set(settings);
        run_manual_check();
        EXPECT_EQ(
            toasts_after_flow(1),
            std::vector<json>{toast("Travalto · à jour",
                                    "Vous utilisez la dernière version (v" + current + ").")});
        EXPECT_TRUE(offered.empty());
        EXPECT_TRUE(test::LogCapture::lines().isEmpty());
        EXPECT_TRUE(server->requests_to("/updates/info.php").empty());
    }
}

TEST_F(ManualUpdateCheck, StagesOffersAndAnnouncesThenRemindsWithoutARequest) {
    run_manual_check();
    EXPECT_EQ(offered, std::vector<std::string>{next});
    EXPECT_EQ(record(), staged_record(next));
    EXPECT_EQ(toasts_after_flow(1), std::vector<json>{update_ready_toast(next)});
    EXPECT_TRUE(test::LogCapture::lines().isEmpty());

    recorder->clear();
    server->reset();
    server->set({{"check", {{"version", "0.1.24"}}}});
    run_manual_check();
    EXPECT_EQ(toasts_after_flow(1),
              std::vector<json>{toast("Travalto · mise à jour déjà prête",
                                      "La v" + next +
                                          " a déjà été téléchargée. Cliquez sur l'icône "
                                          "Travalto dans la barre des tâches pour l'appliquer.")});
    EXPECT_TRUE(server->requests().empty());
    EXPECT_EQ(offered, std::vector<std::string>{next});
}

TEST_F(ManualUpdateCheck, StaysSilentOnEveryFailure) {
    const std::vector<std::pair<const char*, json>> cases{
        {"endpoint error", {{"check", {{"status", 500}}}}},
        {"bad signature", {{"download", {{"sign_with_other_key", true}}}}},
        {"failing download", {{"download", {{"status", 404}}}}},
        {"server gone", nullptr},
    };
    for (const auto& [name, settings] : cases) {
        SCOPED_TRACE(name);
        fresh_state();
        if (settings.is_null()) {
            server->stop();
        } else {
            server->set(settings);
        }
        run_manual_check();
        if (settings.is_null()) {
            restart_server();
        }
        EXPECT_TRUE(toasts_after_flow(0).empty());
        EXPECT_TRUE(offered.empty());
        EXPECT_TRUE(test::LogCapture::lines().isEmpty());
        EXPECT_EQ(record(), PendingUpdate{});
    }
}

// ---------------------------------------------------------------- signals

// The controller's signals in the order they came: "restart_offered 0.1.23", "launching", ...
class HeardSignals {
public:
    explicit HeardSignals(UpdateController& controller) {
        const auto hear = [this](const QString& name, const std::string& value) {
            lines << name + QLatin1Char(' ') + QString::fromStdString(value);
        };
        QObject::connect(&controller, &UpdateController::restart_offered, &context_,
                         [hear](const std::string& version) { hear("restart_offered", version); });
        QObject::connect(&controller, &UpdateController::already_staged, &context_,
                         [hear](const std::string& version) { hear("already_staged", version); });
        QObject::connect(&controller, &UpdateController::up_to_date, &context_,
                         [hear](const std::string& version) { hear("up_to_date", version); });
        QObject::connect(&controller, &UpdateController::launching, &context_,
                         [this] { lines << QStringLiteral("launching"); });
        QObject::connect(
            &controller, &UpdateController::not_launched, &context_,
            [this](const QString& error) { lines << QStringLiteral("not_launched ") + error; });
    }

    QStringList lines;

private:
    QObject context_;
};

using UpdateSignals = UpdateTest;

// What the tray, the toasts and the single instance follow, from the tray's two items: each
// check's outcome, and each launch with its failure; a failed start leaves the item to try again.
TEST_F(UpdateSignals, TellEachCheckItsOutcomeAndEachLaunchWhetherItStarted) {
    const HeardSignals heard(*updates);
    server->set({{"check", {{"status", 204}}}});
    run_manual_check();
    // Its toast in, so that the offer that follows comes before a toast of its own.
    ASSERT_EQ(toasts_after_flow(1).size(), 1u);
    recorder->clear();
    server->reset();
    run_manual_check();
    run_manual_check();
    ASSERT_TRUE(QFile::remove(temp_file(next_installer)));
    QCoro::waitFor(updates->apply(shell()));
    QCoro::waitFor(updates->apply(shell()));

    const QString failed = QStringLiteral("not_launched No such file or directory");
    EXPECT_EQ(
        heard.lines,
        (QStringList{QStringLiteral("up_to_date ") + QString::fromStdString(current),
                     QStringLiteral("restart_offered ") + next_text,
                     QStringLiteral("already_staged ") + next_text, QStringLiteral("launching"),
                     failed, QStringLiteral("launching"), failed}));
}

// ------------------------------------------------ download and install (last: it exits)

using DownloadAndInstall = UpdateTest;

CommandAnswer download_and_install() {
    return finish(download_and_install_update_command(*updates, shell()));
}

TEST_F(DownloadAndInstall, RejectsWhenNothingIsNewerOrStagingFails) {
    server->set({{"check", {{"status", 204}}}});
    const auto nothing = download_and_install();
    ASSERT_FALSE(nothing.ok());
    EXPECT_EQ(nothing.error(), "Pas de mise à jour disponible");
    EXPECT_EQ(test::LogCapture::lines(),
              QStringList{QStringLiteral("INFO download_and_install_update : début")});

    fresh_state();
    server->set({{"download", {{"tamper", true}}}});
    const auto tampered = download_and_install();
    ASSERT_FALSE(tampered.ok());
    EXPECT_EQ(tampered.error(), "signature verification failed");
    EXPECT_EQ(test::LogCapture::lines(),
              (QStringList{QStringLiteral("INFO download_and_install_update : début"),
                           QStringLiteral("INFO Téléchargement v%1…").arg(next_text),
                           QStringLiteral("INFO Téléchargement terminé")}));
    EXPECT_EQ(record(), PendingUpdate{});
    // Nothing staged, so nothing was launched: no launch line above and no installer run.
    EXPECT_TRUE(installer_launches().isEmpty());
}

// The command while the server offers a correctly signed release that the system refuses to
// execute.
CommandAnswer download_and_install_unstartable() {
    const QString not_a_program = QDir::temp().filePath(QStringLiteral("not-a-program.txt"));
    QFile text(not_a_program);
    if (!text.open(QIODevice::WriteOnly) || text.write("no program here\n") < 0) {
        return fail("cannot write " + not_a_program.toStdString());
    }
    text.close();
    restart_server(not_a_program.toStdString());
    auto answer = download_and_install();
    restart_server();
    return answer;
}

TEST_F(DownloadAndInstall, AnswersNullWhenTheInstallerCannotBeStarted) {
    const auto answer = download_and_install_unstartable();

    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer->is_null()) << answer->dump();
    const QString path = temp_file(next_installer);
    EXPECT_EQ(test::LogCapture::lines(),
              (QStringList{QStringLiteral("INFO download_and_install_update : début"),
                           QStringLiteral("INFO Téléchargement v%1…").arg(next_text),
                           QStringLiteral("INFO Téléchargement terminé"),
                           QStringLiteral("INFO Installeur écrit : ") + path,
                           QStringLiteral("INFO Lancement de l'installeur silencieux : ") + path,
                           QStringLiteral("ERROR Impossible de lancer l'installeur : Exec format "
                                          "error")}));
    EXPECT_EQ(record(), staged_record(next));
}

// Its staging is followed by the launch at once: no restart is offered, no toast shown.
TEST_F(DownloadAndInstall, OffersNoRestartAndTellsTheLaunchThatFailed) {
    const HeardSignals heard(*updates);
    const auto answer = download_and_install_unstartable();
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(heard.lines, (QStringList{QStringLiteral("launching"),
                                        QStringLiteral("not_launched Exec format error")}));
    EXPECT_TRUE(offered.empty());
    EXPECT_TRUE(toasts_after_flow(0).empty());
}

TEST_F(DownloadAndInstall, DownloadsAgainLaunchesWithSilentFlagAndExitsWithZero) {
    ASSERT_TRUE(stage().ok());
    test::LogCapture::clear();
    qputenv("TRAVALTO_DEMO_INSTALLER_LOG", installer_log.toUtf8());

    const QString launched = QStringLiteral("INFO Installeur lancé, sortie de l'app");
    // Once the pause before the exit starts, the test's clock moves a millisecond per turn
    // of the event loop: the exit comes at the clock time the program waited for.
    std::optional<std::chrono::system_clock::time_point> pause_start;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [] { clock->advance(1ms); });
    const auto on_sleep = QObject::connect(clock, &test::ManualClock::sleep_started, [&] {
        if (!pause_start && test::LogCapture::lines().contains(launched)) {
            pause_start = clock->now();
            ticks.start(0);
        }
    });
    const int code = exit_code_of([] {
        QCoro::connect(download_and_install_update_command(*updates, shell()), qApp,
                       [](const CommandAnswer&) {});
    });
    ticks.stop();
    QObject::disconnect(on_sleep);

    EXPECT_EQ(code, 0);
    const QString path = temp_file(next_installer);
    EXPECT_EQ(test::LogCapture::lines(),
              (QStringList{QStringLiteral("INFO download_and_install_update : début"),
                           QStringLiteral("INFO Téléchargement v%1…").arg(next_text),
                           QStringLiteral("INFO Téléchargement terminé"),
                           QStringLiteral("INFO Installeur écrit : ") + path,
                           QStringLiteral("INFO Lancement de l'installeur silencieux : ") + path,
                           launched}));
    EXPECT_EQ(server->requests_to(next_download).size(), 2u);
    ASSERT_TRUE(pause_start.has_value());
    const auto pause = clock->now() - *pause_start;
    EXPECT_GE(pause, 200ms);
    EXPECT_LT(pause, 2000ms);

    ASSERT_TRUE(test::wait_until([] { return installer_launches().size() == 1; }, 10s));
    EXPECT_TRUE(installer_launches().front().endsWith(QStringLiteral("argc=1 args=[\"/S\"]")))
        << installer_launches().front().toStdString();
    // It outlives its launcher's exit request and runs to its end.
    EXPECT_TRUE(
        test::wait_until([] { return file_bytes(installer_log).contains("done pid="); }, 10s));
    EXPECT_EQ(installer_launches().size(), 1);

    // The launch is under way: choosing the apply item again starts nothing more (an
    // attempt would log its launch line before starting the installer).
    test::LogCapture::clear();
    QCoro::waitFor(updates->apply(shell()));
    EXPECT_TRUE(test::LogCapture::lines().isEmpty())
        << test::LogCapture::lines().join('|').toStdString();
    EXPECT_EQ(installer_launches().size(), 1);
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    return travalto::test::with_crm_server([&](travalto::test::DemoServer& server) {
        travalto::server = &server;
        travalto::test::ShellTestSetup setup;
        travalto::clock = &travalto::test::use_manual_clock(setup);
        setup.context.config = travalto::config_for_origin(server.origin());
        setup.context.config.update_pubkey = travalto::test::DemoServer::public_key_base64();
        std::unique_ptr<travalto::test::ToastRecorder> recorder;
        setup.prepare = [&recorder](travalto::Application&) -> travalto::Result<void> {
            recorder = std::make_unique<travalto::test::ToastRecorder>();
            if (!recorder->ready()) {
                return travalto::fail("the notification recorder did not start");
            }
            travalto::recorder = recorder.get();
            return {};
        };
        setup.finish = [&recorder] {
            travalto::updates.reset();
            recorder.reset();
        };
        return travalto::test::run_shell_tests(argc, argv, std::move(setup));
    });
}
