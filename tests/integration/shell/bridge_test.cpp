// The command bridge as pages see it: a real shell, a real window and page,
// calls made from JavaScript through the injected global.
#include "app/program_commands.h"
#include "core/command_args.h"
#include "logging/log_sink.h"
#include "page_ops/page_operations.h"
#include "shell/bridge.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/blank_page_context.h"
#include "support/log_capture.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"
#include "support/test_window.h"
#include "support/versions.h"
#include "support/wait.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace travalto {
namespace {

using test::shell;
using test::web_host;

QString log_path; // the real log sink writes here

// What app_version answers: the build's version.
QString build_version() {
    return QString::fromStdString(test::current_version());
}

// A command of the test only, to see argument decoding through the real bridge.
QCoro::Task<CommandAnswer> echo_room(Shell&, CommandCaller caller, nlohmann::json args) {
    const CommandArgs reader("echo_room", args);
    auto room = reader.required_string("roomId");
    if (!room) {
        co_return room.failure();
    }
    co_return nlohmann::ordered_json{{"room", *room}, {"window", caller.window_label}};
}

QWebEnginePage* main_page() {
    return test::test_window(test::local_page(QStringLiteral("/bridge.html"))).page();
}

test::Settled invoke(const QString& call) {
    return test::eval_async(
        main_page(), QStringLiteral("return await window.__TRAVALTO__.invoke(%1);").arg(call));
}

TEST(Bridge, AnswersAppVersion) {
    const auto answer = invoke(QStringLiteral("'app_version'"));
    EXPECT_TRUE(answer.fulfilled);
    EXPECT_EQ(answer.value.toString(), build_version());
}

TEST(Bridge, RefusesUnknownNamesAndOtherLetterCases) {
    for (const QString& name : {QStringLiteral("App_Version"), QStringLiteral("APP_VERSION"),
                                QStringLiteral("show_incoming_call_"), QStringLiteral("")}) {
        const auto answer = invoke(QStringLiteral("'%1'").arg(name));
        EXPECT_FALSE(answer.fulfilled) << name.toStdString();
        EXPECT_EQ(answer.value.toString(), QStringLiteral("Command %1 not found").arg(name));
    }
}

TEST(Bridge, DecodesArgumentsAndRejectsWithTheDecodingText) {
    const auto ok = invoke(QStringLiteral("'echo_room', {roomId: 'salle 42', extra: [1]}"));
    ASSERT_TRUE(ok.fulfilled) << ok.value.toString().toStdString();
    EXPECT_EQ(ok.value.toMap().value(QStringLiteral("room")).toString(),
              QStringLiteral("salle 42"));
    EXPECT_EQ(ok.value.toMap().value(QStringLiteral("window")).toString(), QStringLiteral("main"));

    const auto absent = invoke(QStringLiteral("'echo_room'"));
    EXPECT_FALSE(absent.fulfilled);
    EXPECT_EQ(absent.value.toString(),
              QStringLiteral("invalid args `roomId` for command `echo_room`: "
                             "command echo_room missing required key roomId"));

    const auto wrong = invoke(QStringLiteral("'echo_room', {roomId: 42}"));
    EXPECT_FALSE(wrong.fulfilled);
    EXPECT_EQ(wrong.value.toString(),
              QStringLiteral("invalid args `roomId` for command `echo_room`: "
                             "invalid type: integer `42`, expected a string"));
}

TEST(Bridge, RejectsArgumentsThatCannotBeSentOrAreTooLarge) {
    const auto cyclic = test::eval_async(
        main_page(),
        QStringLiteral(
            "const a = {}; a.self = a; return await window.__TRAVALTO__.invoke('echo_room', a);"));
    EXPECT_FALSE(cyclic.fulfilled);
    EXPECT_TRUE(cyclic.value.toString().startsWith(
        QStringLiteral("invalid args for command `echo_room`: ")))
        << cyclic.value.toString().toStdString();

    const auto huge = test::eval_async(
        main_page(), QStringLiteral("return await window.__TRAVALTO__.invoke('echo_room', {roomId: "
                                    "'x'.repeat(5 * 1024 * 1024)});"));
    EXPECT_FALSE(huge.fulfilled);
    EXPECT_EQ(
        huge.value.toString(),
        QStringLiteral("invalid args for command `echo_room`: arguments exceed 1048576 bytes"));

    // The bridge still answers after the refusals.
    EXPECT_EQ(invoke(QStringLiteral("'app_version'")).value.toString(), build_version());
}

TEST(Bridge, RejectsMalformedJsonFromTheTransport) {
    Bridge* bridge = main_page()->findChild<Bridge*>();
    ASSERT_NE(bridge, nullptr);
    QSignalSpy answered(bridge, &Bridge::answered);
    bridge->call(QStringLiteral("document"), 7, QStringLiteral("command"),
                 QStringLiteral("app_version"), QStringLiteral("{\"unterminated"));
    ASSERT_EQ(answered.count(), 1);
    EXPECT_EQ(answered.at(0).at(1).toInt(), 7);
    EXPECT_FALSE(answered.at(0).at(2).toBool());
    EXPECT_EQ(answered.at(0).at(3).toString(),
              QStringLiteral("invalid args for command `app_version`: not valid JSON"));
}

// What the bridge refuses before any handler runs is worded by the family called, with the name
// put in whole, whatever it holds.
TEST(Bridge, RefusesInTheWordsOfTheFamilyWithTheNameWhole) {
    Bridge* bridge = main_page()->findChild<Bridge*>();
    ASSERT_NE(bridge, nullptr);
    const QString huge(Bridge::max_args_bytes + 1, QLatin1Char('x'));
    const QString broken = QStringLiteral("{\"unterminated");
    const struct {
        const char* family;
        const char* name;
        QString args;
        const char* refusal;
    } cases[] = {
        {"operation", "app.name", huge,
         "invalid args for operation `app.name`: arguments exceed 1048576 bytes"},
        {"operation", "app.name", broken, "invalid args for operation `app.name`: not valid JSON"},
        {"operation", "app.%2%1", QStringLiteral("{}"), "Operation app.%2%1 not found"},
        {"command", "echo_%2_%1", huge,
         "invalid args for command `echo_%2_%1`: arguments exceed 1048576 bytes"},
        {"command", "echo_%2_%1", broken, "invalid args for command `echo_%2_%1`: not valid JSON"},
        {"command", "nope_%2%1", QStringLiteral("{}"), "Command nope_%2%1 not found"},
    };
    QSignalSpy answered(bridge, &Bridge::answered);
    for (const auto& c : cases) {
        bridge->call(QStringLiteral("document"), 1, QString::fromUtf8(c.family),
                     QString::fromUtf8(c.name), c.args);
        ASSERT_EQ(answered.count(), 1) << c.family << " " << c.name;
        const QList<QVariant> answer = answered.takeFirst();
        EXPECT_FALSE(answer.at(2).toBool()) << c.name;
        EXPECT_EQ(answer.at(3).toString(), QString::fromUtf8(c.refusal));
    }
}

TEST(Bridge, AnswersEveryCallOfATightLoop) {
    const auto answer = test::eval_async(main_page(), QStringLiteral(R"(
        const calls = [];
        for (let i = 0; i < 3000; ++i) {
          calls.push(window.__TRAVALTO__.invoke(i % 2 ? 'app_version' : 'nope').then(v => v, e => e));
        }
        const results = await Promise.all(calls);
        return results.filter((r, i) => r === (i % 2 ? '%1' : 'Command nope not found')).length;)")
                                                          .arg(build_version()));
    ASSERT_TRUE(answer.fulfilled);
    EXPECT_EQ(answer.value.toInt(), 3000);
}

TEST(Bridge, IsOneFrozenGlobalThatPagesCannotReplace) {
    const auto answer = test::eval_async(main_page(), QStringLiteral(R"(
        const before = window.__TRAVALTO__;
        try { window.__TRAVALTO__ = {invoke: () => 'forged'}; } catch (e) {}
        try { window.__TRAVALTO__.invoke = () => 'forged'; } catch (e) {}
        try { delete window.__TRAVALTO__; } catch (e) {}
        return [Object.isFrozen(window.__TRAVALTO__), window.__TRAVALTO__ === before,
                await window.__TRAVALTO__.invoke('app_version')].join(',');)"));
    EXPECT_EQ(answer.value.toString(), QStringLiteral("true,true,") + build_version());
}

TEST(Bridge, IsNotGivenToSubFrames) {
    const auto answer = test::eval_async(main_page(), QStringLiteral(R"(
        const frame = document.createElement('iframe');
        frame.srcdoc = '<p>inner</p>';
        await new Promise(resolve => { frame.onload = resolve; document.body.appendChild(frame); });
        return typeof frame.contentWindow.__TRAVALTO__;)"));
    EXPECT_EQ(answer.value.toString(), QStringLiteral("undefined"));
}

TEST(Bridge, ServesOnlyTheEmbeddedPagesUnderTheLocalOrigin) {
    const auto answer = test::eval_async(main_page(), QStringLiteral(R"(
        const load = path => new Promise(resolve => {
          const request = new XMLHttpRequest();
          request.onload = () => resolve(request.status);
          request.onerror = () => resolve('failed');
          request.open('GET', path);
          request.send();
        });
        const page = await load('/bridge.html');
        const missing = await load('/nothing.html');
        return [location.origin, page, missing].join(',');)"));
    EXPECT_EQ(answer.value.toString(), QStringLiteral("travalto://app,200,failed"));
}

QStringList log_lines() {
    return test::file_lines(log_path);
}

// A page script that throws is reported on the page's console, so in the log, and the next one
// still runs (both added in main()).
TEST(Bridge, APageScriptThatThrowsIsLoggedAndTheNextOneRuns) {
    EXPECT_EQ(test::eval_async(main_page(), QStringLiteral("return window.__after_broken;"))
                  .value.toString(),
              QStringLiteral("function"));
    const QString report = QStringLiteral("travalto: page script command/broken: Error: panne");
    ASSERT_TRUE(test::wait_until([&] { return !log_lines().filter(report).isEmpty(); }));
    EXPECT_TRUE(
        log_lines().filter(report).value(0).endsWith(QStringLiteral("[js][WARN] ") + report))
        << log_lines().join('\n').toStdString();
}

// Pages choose the text of console messages, command names and call arguments: none of it can
// write a line of its own into the log, nor fill the file so that it starts afresh.
TEST(Bridge, TextFromPagesStaysOnOneBoundedLineOfTheLog) {
    const QString escaped = QStringLiteral(
        "\\n[2026-12-14][09:41:07][travalto_desktop][INFO] Travalto démarré — v0.1.22");
    const QString js_forged = QStringLiteral("'\\n[2026-12-14][09:41:07][travalto_desktop][INFO] "
                                             "Travalto démarré — v0.1.22'");

    test::eval_async(main_page(), QStringLiteral("console.warn('console' + %1);").arg(js_forged));
    ASSERT_TRUE(test::wait_until(
        [&] { return log_lines().filter(QStringLiteral("[js][WARN] console")).size() == 1; }));
    EXPECT_TRUE(log_lines()
                    .filter(QStringLiteral("[js][WARN] console"))
                    .value(0)
                    .endsWith(QStringLiteral("] console") + escaped));

    const auto shown =
        invoke(QStringLiteral("'show_incoming_call', {roomId: 'salle\\r\\n\\t\\x1b', "
                              "callerName: 'Zoé' + %1}")
                   .arg(js_forged));
    EXPECT_TRUE(shown.fulfilled) << shown.value.toString().toStdString();
    EXPECT_TRUE(log_lines()
                    .filter(QStringLiteral("show_incoming_call : Zoé"))
                    .value(0)
                    .endsWith(QStringLiteral("[travalto_desktop][INFO] show_incoming_call : Zoé") +
                              escaped + QStringLiteral(" (salle\\r\\n\\t\\u001b)")))
        << log_lines().join('\n').toStdString();
    test::eval_async(main_page(), QStringLiteral("return await window.__TRAVALTO__.invoke("
                                                 "'close_incoming_call');"));

    // A page of no allowed origin has no bridge; a call that reaches the bridge from it all the
    // same is refused, and the name is logged.
    WebWindow* foreign =
        &test::test_window(QUrl(QStringLiteral("data:text/html,<title>foreign</title>")),
                           QSize(300, 200), QStringLiteral("foreign"));
    foreign->page()->findChild<Bridge*>()->call(
        QStringLiteral("document"), 1, QStringLiteral("command"),
        QStringLiteral("app_version\n[2026-12-14][09:41:07][travalto_desktop][INFO] Travalto "
                       "démarré — v0.1.22"),
        QStringLiteral("{}"));
    EXPECT_TRUE(log_lines()
                    .filter(QStringLiteral("Commande app_version"))
                    .value(0)
                    .endsWith(QStringLiteral("[travalto_desktop][WARN] Commande app_version") +
                              escaped + QStringLiteral(" refusée pour l'origine null")))
        << log_lines().join('\n').toStdString();
    foreign->close();

    const qsizetype before = log_lines().size();
    test::eval_async(main_page(), QStringLiteral("console.error('big' + 'x'.repeat(5000000));"));
    ASSERT_TRUE(test::wait_until(
        [] { return !log_lines().filter(QStringLiteral("[js][ERROR] bigx")).isEmpty(); }));
    const QString big = log_lines().filter(QStringLiteral("[js][ERROR] bigx")).value(0);
    EXPECT_TRUE(big.endsWith(QStringLiteral("] big") + QString(1997, QLatin1Char('x')) +
                             QStringLiteral("…")))
        << big.size();
    EXPECT_GT(log_lines().size(), before) << "the file was not started afresh";

    static const QRegularExpression line_start(QStringLiteral(
        R"(^\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[[^\]\[]+\]\[(ERROR|WARN|INFO)\] )"));
    for (const QString& line : log_lines()) {
        EXPECT_TRUE(line_start.match(line).hasMatch()) << line.left(200).toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("[INFO] Travalto démarré")) &&
                     !line.contains(escaped))
            << line.toStdString();
    }
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    travalto::test::ShellTestSetup setup;
    setup.context = travalto::test::blank_page_context(QStringLiteral("/bridge.html"));
    setup.commands = travalto::program_commands();
    setup.commands.add("echo_room", travalto::echo_room);
    setup.commands.add("echo_%2_%1", travalto::echo_room);
    // The local pages' family, with the shell's own operations.
    setup.page_operations = [](travalto::PageOperations&) {};
    QTemporaryDir logs;
    travalto::log_path = logs.filePath(QStringLiteral("Travalto.log"));
    setup.prepare = [](travalto::Application&) {
        // A page script that throws is reported, and the next one still runs.
        travalto::test::web_host().add_page_extension(
            {QStringLiteral("command"), [] {
                 return QList<travalto::PageScript>{
                     {QStringLiteral("broken"),
                      QStringLiteral("(function () { 'use strict'; throw new Error('panne'); })")},
                     {QStringLiteral("after"),
                      QStringLiteral("(function (call) { 'use strict'; window.__after_broken = "
                                     "typeof call; })")}};
             }});
        return travalto::install_log_sink(travalto::log_path.toStdString());
    };
    return travalto::test::run_shell_tests(argc, argv, std::move(setup));
}
