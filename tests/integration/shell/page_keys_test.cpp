// The main window's browser keys, pressed through the X server as a user presses them: finding in
// the page, zoom and reload, with the focus in the page or in the find bar; the call windows keep
// their own size and keys.
#include "app/program_commands.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/demo_server.h"
#include "support/manual_clock.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"
#include "support/test_window.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWebEnginePage>
#include <gtest/gtest.h>

#include <cmath>

namespace travalto {
namespace {

using test::shell;

test::DemoServer* server = nullptr;
test::ManualClock* clock = nullptr;

// "chantier" twice, and what the page saw of the keys.
const QByteArray find_page = R"(<!doctype html><meta charset=utf-8><title>find</title>
<body style="margin: 0; font: 20px sans-serif">
<p>Le chantier de Lyon</p><p>Un autre chantier à Nantes</p><p>Devis signé</p>
<script>
  window.keys = [];
  addEventListener('keydown', e => ['Control', 'Shift'].includes(e.key) || keys.push(e.key));
</script>)";

// Counts its own loads in the tab's session.
const QByteArray counter_page = R"(<!doctype html><meta charset=utf-8><title>counter</title>
<script>sessionStorage.loads = String(Number(sessionStorage.loads || 0) + 1);</script>)";

WebWindow& main_window() {
    WebWindow* window = test::web_host().window(QStringLiteral("main"));
    EXPECT_TRUE(window);
    return *window;
}

QVariant value_in(QWebEnginePage* page, const QString& expression) {
    return test::script_value(page, expression).value_or(QVariant());
}

void show_page(WebWindow& window, const QUrl& url) {
    window.page()->load(url);
    ASSERT_TRUE(test::wait_until([&] { return window.page()->url() == url; }));
    ASSERT_TRUE(test::wait_loaded(window.page()));
}

// The page has the keyboard, on the program's side and in the page itself, which hears of it
// later: a key sent before may find it without the focus.
void wait_page_focused(WebWindow& window) {
    ASSERT_TRUE(test::wait_until([&] {
        return window.isActiveWindow() && window.focusProxy() &&
               QApplication::focusWidget() == window.focusProxy() &&
               value_in(window.page(), QStringLiteral("document.hasFocus()")).toBool();
    }));
}

// A user's click in the page, which gives it the keyboard.
void focus_page(WebWindow& window) {
    window.activateWindow();
    ASSERT_TRUE(test::window_manager_sync());
    test::x11_click(window.mapToGlobal(QPoint(window.width() / 2, window.height() / 2)),
                    QStringLiteral("1"), window);
    ASSERT_NO_FATAL_FAILURE(wait_page_focused(window));
}

// Keys as xdotool names them ("ctrl+f", "shift+Return"), to the window that has the focus.
void press(const QString& keys) {
    test::run_tool(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

void type(const QString& text) {
    test::run_tool(QStringLiteral("xdotool"), {QStringLiteral("type"), text});
}

QWidget* find_bar(WebWindow& window) {
    return window.findChild<QWidget*>(QStringLiteral("find-bar"));
}

bool find_bar_shown(WebWindow& window) {
    return find_bar(window) && find_bar(window)->isVisible();
}

QString find_status(WebWindow& window) {
    const QLabel* status = find_bar(window) ? find_bar(window)->findChild<QLabel*>() : nullptr;
    return status ? status->text() : QStringLiteral("<no find bar>");
}

// The pixels of the page's picture in the colours of the engine's marks of found text.
int match_marks(WebWindow& window) {
    const QImage shot = window.focusProxy()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int marks = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            const QColor pixel(line[x]);
            const bool yellow = pixel.red() > 240 && pixel.green() > 240 && pixel.blue() < 30;
            const bool orange = pixel.red() > 240 && pixel.green() > 130 && pixel.green() < 170 &&
                                pixel.blue() < 80;
            marks += yellow || orange ? 1 : 0;
        }
    }
    return marks;
}

QString zoom_text(WebWindow& window) {
    const auto* label = window.findChild<QLabel*>(QStringLiteral("zoom-indication"));
    return label && label->isVisible() ? label->text() : QString();
}

bool ratio_is(QWebEnginePage* page, double ratio) {
    return std::abs(value_in(page, QStringLiteral("devicePixelRatio")).toDouble() - ratio) < 0.01;
}

QString ratio_of(QWebEnginePage* page) {
    return value_in(page, QStringLiteral("String(devicePixelRatio)")).toString();
}

class PageKeys : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = &main_window();
        ASSERT_NO_FATAL_FAILURE(
            show_page(*window_, test::local_page(QStringLiteral("/find.html"))));
        ASSERT_NO_FATAL_FAILURE(focus_page(*window_));
    }
    void TearDown() override {
        // What the zoom indication waits for ends.
        clock->advance(std::chrono::milliseconds(1500));
        if (find_bar_shown(*window_)) {
            press(QStringLiteral("Escape"));
            EXPECT_TRUE(test::wait_until([&] { return !find_bar_shown(*window_); }));
        }
    }

    WebWindow* window_ = nullptr;
};

TEST_F(PageKeys, FindCountsTheMatchesGoesThroughThemAndClearsThemOnClose) {
    const int full_height = value_in(window_->page(), QStringLiteral("innerHeight")).toInt();
    press(QStringLiteral("ctrl+f"));
    ASSERT_TRUE(test::wait_until([&] { return find_bar_shown(*window_); }));
    auto* field = find_bar(*window_)->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Rechercher dans la page"));
    EXPECT_TRUE(test::wait_until([&] { return QApplication::focusWidget() == field; }));
    // The bar takes its strip from the page, which it never covers.
    EXPECT_TRUE(test::wait_until([&] {
        return value_in(window_->page(), QStringLiteral("innerHeight")).toInt() ==
               full_height - find_bar(*window_)->height();
    })) << value_in(window_->page(), QStringLiteral("innerHeight")).toInt();
    EXPECT_FALSE(find_bar(*window_)->geometry().intersects(window_->focusProxy()->geometry()));

    type(QStringLiteral("chantier"));
    EXPECT_TRUE(test::wait_until([&] {
        return find_status(*window_) == QStringLiteral("1 sur 2");
    })) << find_status(*window_).toStdString();
    const struct {
        const char* keys;
        const char* status;
    } steps[] = {
        {"Return", "2 sur 2"}, {"Return", "1 sur 2"},   {"shift+Return", "2 sur 2"},
        {"F3", "1 sur 2"},     {"shift+F3", "2 sur 2"},
    };
    for (const auto& step : steps) {
        press(QString::fromLatin1(step.keys));
        EXPECT_TRUE(test::wait_until([&] {
            return find_status(*window_) == QString::fromLatin1(step.status);
        })) << step.keys
            << ": " << find_status(*window_).toStdString();
    }
    // Closed, the marks go; the active match is the page's selection, as in a browser.
    // The engine marks the matches in the page's picture, yellow and the active one orange.
    EXPECT_TRUE(test::wait_until([&] { return match_marks(*window_) > 0; }));
    press(QStringLiteral("Escape"));
    EXPECT_TRUE(test::wait_until([&] { return !find_bar_shown(*window_); }));
    EXPECT_TRUE(test::wait_until([&] { return match_marks(*window_) == 0; }));
    EXPECT_EQ(value_in(window_->page(), QStringLiteral("getSelection().toString()")).toString(),
              QStringLiteral("chantier"));
    EXPECT_TRUE(test::wait_until([&] {
        return value_in(window_->page(), QStringLiteral("innerHeight")).toInt() == full_height;
    }));
    EXPECT_TRUE(
        test::wait_until([&] { return QApplication::focusWidget() == window_->focusProxy(); }));

    // Opened again, the bar finds its text again; the close button ends it as Échap does.
    press(QStringLiteral("ctrl+f"));
    ASSERT_TRUE(test::wait_until([&] { return find_bar_shown(*window_); }));
    EXPECT_TRUE(test::wait_until([&] {
        return find_status(*window_).endsWith(QStringLiteral(" sur 2"));
    })) << find_status(*window_).toStdString();
    type(QStringLiteral("introuvable"));
    EXPECT_TRUE(test::wait_until([&] {
        return find_status(*window_) == QStringLiteral("Aucun résultat");
    })) << find_status(*window_).toStdString();
    QToolButton* close = nullptr;
    for (QToolButton* button : find_bar(*window_)->findChildren<QToolButton*>()) {
        if (button->accessibleName() == QStringLiteral("Fermer")) {
            close = button;
        }
    }
    ASSERT_TRUE(close);
    EXPECT_EQ(close->toolTip(), QStringLiteral("Fermer"));
    test::x11_click(close->mapToGlobal(close->rect().center()), QStringLiteral("1"), *close);
    EXPECT_TRUE(test::wait_until([&] { return !find_bar_shown(*window_); }));
}

// The keys step through the levels a browser has, the level shows for a moment and holds as the
// page goes to another site, as the sign-in page hands over to the CRM.
TEST_F(PageKeys, ZoomStepsWithTheKeysAndTheWheelAndHoldsAcrossANavigation) {
    const struct {
        const char* keys;
        double ratio;
        const char* shown;
    } steps[] = {
        {"ctrl+plus", 1.1, "Zoom : 110 %"},  {"ctrl+equal", 1.25, "Zoom : 125 %"},
        {"ctrl+minus", 1.1, "Zoom : 110 %"}, {"ctrl+0", 1.0, "Zoom : 100 %"},
        {"ctrl+minus", 0.9, "Zoom : 90 %"},  {"ctrl+0", 1.0, "Zoom : 100 %"},
    };
    for (const auto& step : steps) {
        press(QString::fromLatin1(step.keys));
        EXPECT_TRUE(test::wait_until([&] { return ratio_is(window_->page(), step.ratio); }))
            << step.keys << ": " << ratio_of(window_->page()).toStdString();
        EXPECT_EQ(zoom_text(*window_), QString::fromUtf8(step.shown)) << step.keys;
    }
    ASSERT_TRUE(clock->wait_for_sleeper(std::chrono::milliseconds(1500)));
    clock->advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(zoom_text(*window_), QString());

    // One notch of the wheel with Ctrl held, over the page.
    const QPoint middle = window_->mapToGlobal(QPoint(window_->width() / 2, window_->height() / 2));
    test::run_tool(QStringLiteral("xdotool"),
                   {QStringLiteral("mousemove"), QString::number(middle.x()),
                    QString::number(middle.y()), QStringLiteral("keydown"), QStringLiteral("ctrl"),
                    QStringLiteral("click"), QStringLiteral("4"), QStringLiteral("keyup"),
                    QStringLiteral("ctrl")});
    EXPECT_TRUE(test::wait_until([&] { return ratio_is(window_->page(), 1.1); }))
        << ratio_of(window_->page()).toStdString();

    const QUrl crm(QString::fromStdString(server->origin() + "/travalto/"));
    ASSERT_NO_FATAL_FAILURE(show_page(*window_, crm));
    EXPECT_TRUE(test::wait_until([&] { return ratio_is(window_->page(), 1.1); }))
        << ratio_of(window_->page()).toStdString();
    ASSERT_NO_FATAL_FAILURE(show_page(*window_, test::local_page(QStringLiteral("/find.html"))));
    EXPECT_TRUE(test::wait_until([&] { return ratio_is(window_->page(), 1.1); }))
        << ratio_of(window_->page()).toStdString();
    ASSERT_NO_FATAL_FAILURE(focus_page(*window_));
    press(QStringLiteral("ctrl+0"));
    EXPECT_TRUE(test::wait_until([&] { return ratio_is(window_->page(), 1.0); }));
}

int loads(WebWindow& window) {
    return value_in(window.page(), QStringLiteral("Number(sessionStorage.loads)")).toInt();
}

// Each key reloads once, with the focus in the page and in the find bar alike.
TEST_F(PageKeys, ReloadKeysLoadThePageAgainOnce) {
    ASSERT_NO_FATAL_FAILURE(show_page(*window_, test::local_page(QStringLiteral("/counter.html"))));
    ASSERT_NO_FATAL_FAILURE(focus_page(*window_));
    const int first = loads(*window_);
    ASSERT_GE(first, 1);
    int expected = first;
    for (const bool in_find_bar : {false, true}) {
        if (in_find_bar) {
            press(QStringLiteral("ctrl+f"));
            ASSERT_TRUE(test::wait_until([&] {
                return find_bar_shown(*window_) &&
                       QApplication::focusWidget() == find_bar(*window_)->findChild<QLineEdit*>();
            }));
        }
        for (const char* keys : {"F5", "ctrl+r", "ctrl+shift+r"}) {
            ++expected;
            press(QString::fromLatin1(keys));
            EXPECT_TRUE(test::wait_until([&] { return loads(*window_) == expected; }))
                << keys << (in_find_bar ? " in the find bar" : " in the page") << ": "
                << loads(*window_) << " loads, " << expected << " expected";
            ASSERT_TRUE(test::wait_loaded(window_->page()));
        }
    }
}

// What the server is asked: a reload lets it answer from its cache, one without the cache asks it
// for the page afresh.
TEST_F(PageKeys, ReloadWithoutTheCacheAsksTheServerAfresh) {
    const QUrl crm(QString::fromStdString(server->origin() + "/travalto/"));
    ASSERT_NO_FATAL_FAILURE(show_page(*window_, crm));
    ASSERT_NO_FATAL_FAILURE(focus_page(*window_));
    const struct {
        const char* keys;
        const char* cache_control;
    } reloads[] = {{"F5", "max-age=0"}, {"ctrl+shift+r", "no-cache"}, {"ctrl+r", "max-age=0"}};
    for (const auto& reload : reloads) {
        server->clear_requests();
        press(QString::fromLatin1(reload.keys));
        std::vector<nlohmann::json> asked;
        EXPECT_TRUE(test::wait_until([&] {
            asked = server->requests_to("GET", "/travalto/");
            return !asked.empty();
        })) << reload.keys;
        if (!asked.empty()) {
            EXPECT_EQ(asked.front()["headers"].value("cache-control", ""), reload.cache_control)
                << reload.keys;
        }
        ASSERT_TRUE(test::wait_loaded(window_->page()));
    }
}

// The page keeps every key the program does not take, F3 too while nothing is being found; the
// keys the program takes never reach it.
TEST_F(PageKeys, ThePageGetsTheKeysTheProgramLeavesIt) {
    QString seen;
    const auto page_saw = [&](const QString& keys) {
        return test::wait_until([&] {
            seen = value_in(window_->page(), QStringLiteral("keys.join(' ')")).toString();
            return seen == keys;
        });
    };
    for (const char* keys : {"a", "F3", "shift+F3", "Escape"}) {
        press(QString::fromLatin1(keys));
    }
    EXPECT_TRUE(page_saw(QStringLiteral("a F3 F3 Escape"))) << seen.toStdString();

    // In the find bar, "b" is typed into its field and Échap closes it.
    press(QStringLiteral("ctrl+f"));
    ASSERT_TRUE(test::wait_until([&] {
        return find_bar_shown(*window_) &&
               QApplication::focusWidget() == find_bar(*window_)->findChild<QLineEdit*>();
    }));
    press(QStringLiteral("b"));
    ASSERT_TRUE(test::wait_until(
        [&] { return find_status(*window_) == QStringLiteral("Aucun résultat"); }));
    press(QStringLiteral("Escape"));
    ASSERT_TRUE(test::wait_until([&] { return !find_bar_shown(*window_); }));
    ASSERT_NO_FATAL_FAILURE(wait_page_focused(*window_));
    press(QStringLiteral("c"));
    EXPECT_TRUE(page_saw(QStringLiteral("a F3 F3 Escape c"))) << seen.toStdString();
}

// A call window, opened by the CRM's command, has a size of its own: none of the main window's
// zoom and none of its keys.
TEST_F(PageKeys, ACallWindowStaysAtItsOwnSize) {
    const QUrl crm(QString::fromStdString(server->origin() + "/travalto/"));
    ASSERT_NO_FATAL_FAILURE(show_page(*window_, crm));
    ASSERT_NO_FATAL_FAILURE(focus_page(*window_));
    press(QStringLiteral("ctrl+plus"));
    ASSERT_TRUE(test::wait_until([&] { return ratio_is(window_->page(), 1.1); }));

    const test::Settled opened = test::eval_async(
        window_->page(),
        QStringLiteral("return await window.__TRAVALTO__.invoke("
                       "'show_incoming_call', {roomId: 'r', callerName: 'Zoé'});"));
    ASSERT_TRUE(opened.fulfilled) << opened.value.toString().toStdString();
    WebWindow* call = test::web_host().window(QStringLiteral("incoming-call"));
    ASSERT_TRUE(call);
    ASSERT_TRUE(test::wait_loaded(call->page()));
    EXPECT_TRUE(ratio_is(call->page(), 1.0)) << ratio_of(call->page()).toStdString();

    ASSERT_TRUE(test::script_value(call->page(), QStringLiteral("window.typed = [];"
                                                                "addEventListener('keydown', e => "
                                                                "typed.push(e.key)); true")));
    ASSERT_NO_FATAL_FAILURE(focus_page(*call));
    // The last key, which the page takes, comes after the others have been handled.
    for (const char* keys : {"ctrl+plus", "ctrl+f", "x"}) {
        press(QString::fromLatin1(keys));
    }
    EXPECT_TRUE(test::wait_until(
        [&] { return value_in(call->page(), QStringLiteral("typed.includes('x')")).toBool(); }));
    EXPECT_TRUE(ratio_is(call->page(), 1.0)) << ratio_of(call->page()).toStdString();
    EXPECT_FALSE(find_bar(*call));
    EXPECT_TRUE(ratio_is(window_->page(), 1.1));
    call->close();
    EXPECT_TRUE(
        test::wait_until([] { return !test::web_host().window(QStringLiteral("incoming-call")); }));

    ASSERT_NO_FATAL_FAILURE(focus_page(*window_));
    press(QStringLiteral("ctrl+0"));
    EXPECT_TRUE(test::wait_until([&] { return ratio_is(window_->page(), 1.0); }));
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    return travalto::test::with_crm_server([&](travalto::test::DemoServer& demo) {
        travalto::server = &demo;
        travalto::test::ShellTestSetup setup = travalto::test::crm_shell_setup(demo);
        setup.context.assets.emplace(QStringLiteral("/find.html"), travalto::find_page);
        setup.context.assets.emplace(QStringLiteral("/counter.html"), travalto::counter_page);
        travalto::clock = &travalto::test::use_manual_clock(setup);
        setup.commands = travalto::program_commands();
        return travalto::test::run_shell_tests(argc, argv, std::move(setup));
    });
}
