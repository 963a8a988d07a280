// The program's context menu and French spell checking, driven by real right clicks on the X
// server: what the engine reports for the target, the menu that shows, what its items do.
#include "app/program_commands.h"
#include "shell/web_host.h"
#include "shell/web_window.h"
#include "support/blank_page_context.h"
#include "support/manual_clock.h"
#include "support/page_eval.h"
#include "support/shell_tests.h"
#include "support/test_window.h"
#include "support/wait.h"
#include "support/x11_probe.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPointer>
#include <QWebEngineContextMenuRequest>
#include <gtest/gtest.h>

namespace travalto {
namespace {

using test::shell;
using test::web_host;

// Monospace text at a fixed line height, so that a word's place in the text area can be measured.
const QByteArray editing_page = R"(<!doctype html><meta charset=utf-8><title>editing</title>
<style>
  body { margin: 0; font: 20px/30px monospace; }
  textarea { font: inherit; margin: 10px; padding: 5px; border: 0; width: 280px; height: 70px; }
  p { margin: 10px; }
</style>
<textarea id=notes>fenetre fenêtre</textarea>
<p id=text>Texte du devis</p>
<p><a id=link href="https://crm.example.fr/devis/42">Voir le devis</a></p>)";

// The main window on the editing page, mapped by the window manager.
WebWindow* main_window() {
    // A non-void function cannot use the ASSERT macros, so a failed sync is recorded here and the
    // window is still returned.
    WebWindow& window = test::test_window(test::local_page(QStringLiteral("/editing.html")));
    EXPECT_TRUE(test::window_manager_sync());
    return &window;
}

// Runs `body` as the body of a function in the page, so a script hands back its result with
// `return`. A script that throws or rejects is recorded as a failure with its value as text, and
// the caller goes on with that value.
QVariant evaluate(WebWindow& window, const QString& body) {
    const test::Settled settled = test::eval_async(window.page(), body);
    EXPECT_TRUE(settled.fulfilled) << settled.value.toString().toStdString();
    return settled.value;
}

// The middle of the `index`-th word of the text area, in the page's pixels.
QPointF word_in_notes(WebWindow& window, int index) {
    // Measures with a canvas set to the text area's own font, since the DOM gives no box for a
    // word inside a text area. With c as the width of one character, word 1 of "fenetre fenêtre"
    // has "fenetre " before it (8c) and half of itself (3.5c), so x is the box's left edge + 5 of
    // padding + 11.5c. The y is the middle of the first line, 5 + 30 / 2 = 20 below the box's top,
    // so the words must be split by single spaces and stand on that line.
    const QVariantList point = evaluate(window, QStringLiteral(R"(
        const area = document.getElementById('notes');
        const style = getComputedStyle(area);
        const words = area.value.split(' ');
        const measure = document.createElement('canvas').getContext('2d');
        measure.font = style.font;
        const before = words.slice(0, %1).map(w => w + ' ').join('');
        const box = area.getBoundingClientRect();
        return [box.left + parseFloat(style.paddingLeft) + measure.measureText(before).width +
                    measure.measureText(words[%1]).width / 2,
                box.top + parseFloat(style.paddingTop) + parseFloat(style.lineHeight) / 2];)")
                                                    .arg(index))
                                   .toList();
    return {point.value(0).toDouble(), point.value(1).toDouble()};
}

// The box is relative to the viewport, as the point given to `right_click` must be, so the element
// has to be in view without scrolling.
QPointF middle_of(WebWindow& window, const QString& id) {
    const QVariantList point =
        evaluate(window,
                 QStringLiteral("const box = document.getElementById('%1')"
                                ".getBoundingClientRect();"
                                "return [box.left + box.width / 2, box.top + box.height / 2];")
                     .arg(id))
            .toList();
    return {point.value(0).toDouble(), point.value(1).toDouble()};
}

// The pointer moves onto the point before it clicks, as a user's does: the engine opens no second
// menu for a right click that comes with no move since the last one.

// What a right click brought: the engine's request and the menu that was open right after the
// program handled it (none when it offered nothing).
struct RightClick {
    bool requested = false;
    QString misspelled_word;
    QStringList suggestions;
    // Guarded, because the program owns the menu and may delete it: the pointer then turns null,
    // and tests check it before they read the menu.
    QPointer<QMenu> menu;
};

RightClick right_click(WebWindow& window, QPointF point) {
    RightClick seen;
    // Connected after the program's own handler, so it runs once that one has shown its menu.
    const auto watch =
        QObject::connect(&window, &QWidget::customContextMenuRequested, &window, [&] {
            seen.requested = true;
            if (const QWebEngineContextMenuRequest* request = window.lastContextMenuRequest()) {
                seen.misspelled_word = request->misspelledWord();
                seen.suggestions = request->spellCheckerSuggestions();
            }
            seen.menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        });
    test::x11_click(window.mapToGlobal(point.toPoint()), QStringLiteral("3"), window);
    EXPECT_TRUE(test::wait_until([&] { return seen.requested; }));
    QObject::disconnect(watch);
    return seen;
}

// The menu's labels in order, "—" for a separator.
QString labels(const QMenu& menu) {
    QStringList parts;
    for (const QAction* action : menu.actions()) {
        parts << (action->isSeparator() ? QStringLiteral("—") : action->text());
    }
    return parts.join(QStringLiteral(" | "));
}

// Closes the open menu as a user does, with Escape.
void dismiss_menu() {
    // Escape is sent only while a popup is open, since otherwise the key would reach the window
    // behind. The wait also covers the case of no menu, where it is satisfied at once, so this can
    // be called at any point.
    if (QApplication::activePopupWidget()) {
        test::run_tool(QStringLiteral("xdotool"),
                       {QStringLiteral("key"), QStringLiteral("Escape")});
    }
    EXPECT_TRUE(test::wait_until([] { return !QApplication::activePopupWidget(); }));
}

void choose(QMenu& menu, const QString& label) {
    for (QAction* action : menu.actions()) {
        if (action->text() == label) {
            test::x11_click(menu.mapToGlobal(menu.actionGeometry(action).center()),
                            QStringLiteral("1"), menu);
            return;
        }
    }
    ADD_FAILURE() << "no item " << label.toStdString() << " in " << labels(menu).toStdString();
}

QString notes(WebWindow& window) {
    // Reads the `value` property, which follows edits, whereas the element's text content keeps
    // the initial text.
    return evaluate(window, QStringLiteral("return document.getElementById('notes').value;"))
        .toString();
}

class ContextMenu : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = main_window();
        ASSERT_TRUE(window_);
        // The window can still carry what an earlier test did. A leftover focus or selection would
        // change the items offered, and the misspelling test replaces the word that
        // `word_in_notes` measures.
        evaluate(*window_, QStringLiteral("document.activeElement.blur();"
                                          "getSelection().removeAllRanges();"
                                          "document.getElementById('notes').value = "
                                          "'fenetre fenêtre';"));
        // Cleared so that a text copied by an earlier test cannot satisfy a wait on the clipboard.
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override { dismiss_menu(); }

    WebWindow* window_ = nullptr;
};

// What an editable field offers in the main window after its spelling suggestions, if it has some.
// The call window shows the same items without the last separator and "Inspecter".
const QString field_items =
    QStringLiteral("Couper | Copier | Coller | — | Tout sélectionner | — | Inspecter");

// The engine marks misspellings shortly after the text area is first focused: until then a right
// click on the word reports none.
RightClick right_click_until_misspelled(WebWindow& window, QPointF word) {
    RightClick seen;
    // Each round closes the menu of the round before, then clicks again; the first click is also
    // what focuses the text area. The wait's result is not checked: after 60 seconds the last
    // click comes back with an empty word, and the caller's own check fails on it. On success the
    // menu is still open.
    test::wait_until(
        [&] {
            dismiss_menu();
            seen = right_click(window, word);
            return !seen.misspelled_word.isEmpty();
        },
        std::chrono::seconds(60));
    return seen;
}

TEST_F(ContextMenu, AFrenchMisspellingGetsSuggestionsThatReplaceIt) {
    RightClick misspelled = right_click_until_misspelled(*window_, word_in_notes(*window_, 0));
    ASSERT_EQ(misspelled.misspelled_word, QStringLiteral("fenetre"));
    ASSERT_TRUE(misspelled.suggestions.contains(QStringLiteral("fenêtre")))
        << misspelled.suggestions.join(',').toStdString();
    ASSERT_TRUE(misspelled.menu);
    // Built from the engine's own suggestions, because a dictionary may offer more than one. With
    // "fenêtre" alone the menu would read "fenêtre | — | Couper | Copier | …".
    EXPECT_EQ(labels(*misspelled.menu), misspelled.suggestions.join(QStringLiteral(" | ")) +
                                            QStringLiteral(" | — | ") + field_items);
    dismiss_menu();

    // The same text area, checked by now: the correct word is no misspelling.
    const RightClick correct = right_click(*window_, word_in_notes(*window_, 1));
    EXPECT_EQ(correct.misspelled_word, QString());
    EXPECT_EQ(correct.suggestions, QStringList());
    ASSERT_TRUE(correct.menu);
    EXPECT_EQ(labels(*correct.menu), field_items);
    dismiss_menu();

    // The first menu was dismissed, so a new one is opened to choose from. Only the clicked word
    // may change: "fenetre fenêtre" has to become "fenêtre fenêtre".
    misspelled = right_click(*window_, word_in_notes(*window_, 0));
    ASSERT_TRUE(misspelled.menu);
    choose(*misspelled.menu, QStringLiteral("fenêtre"));
    EXPECT_TRUE(test::wait_until([&] {
        return notes(*window_) == QStringLiteral("fenêtre fenêtre");
    })) << notes(*window_).toStdString();
}

TEST_F(ContextMenu, ALinkOffersToCopyItsAddress) {
    const RightClick link = right_click(*window_, middle_of(*window_, QStringLiteral("link")));
    ASSERT_TRUE(link.menu);
    // Nothing is selected and the link is not editable, so neither "Copier" nor the field's items
    // appear.
    EXPECT_EQ(labels(*link.menu), QStringLiteral("Copier l'adresse du lien | — | Inspecter"));
    choose(*link.menu, QStringLiteral("Copier l'adresse du lien"));
    EXPECT_TRUE(test::wait_until([] {
        return QGuiApplication::clipboard()->text() ==
               QStringLiteral("https://crm.example.fr/devis/42");
    })) << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(ContextMenu, SelectedTextOffersToCopyIt) {
    // The selection is made by script and has to survive the right click on the same paragraph, or
    // the menu would lack "Copier".
    evaluate(*window_,
             QStringLiteral("getSelection().selectAllChildren(document.getElementById('text'));"));
    const RightClick selection = right_click(*window_, middle_of(*window_, QStringLiteral("text")));
    ASSERT_TRUE(selection.menu);
    EXPECT_EQ(labels(*selection.menu), QStringLiteral("Copier | — | Inspecter"));
    choose(*selection.menu, QStringLiteral("Copier"));
    EXPECT_TRUE(test::wait_until([] {
        return QGuiApplication::clipboard()->text() == QStringLiteral("Texte du devis");
    })) << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(ContextMenu, ThePageItselfOffersOnlyToInspectIt) {
    // Below the page's content: the text area takes 100 pixels with its margins, and two
    // paragraphs of one 30 pixel line follow it.
    const RightClick page = right_click(*window_, QPointF(400, 500));
    ASSERT_TRUE(page.menu);
    EXPECT_EQ(labels(*page.menu), QStringLiteral("Inspecter"));
    choose(*page.menu, QStringLiteral("Inspecter"));
    QWidget* tools = nullptr;
    // The tools open as a top-level window of their own, some time after the click, so the whole
    // list is searched again at each poll.
    EXPECT_TRUE(test::wait_until([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() &&
                widget->windowTitle() == QStringLiteral("Travalto — DevTools")) {
                tools = widget;
            }
        }
        return tools != nullptr;
    }));
    // Closed here so that the window does not stay in front of the tests that follow. The check
    // above does not stop the test, hence the condition.
    if (tools) {
        tools->close();
    }
}

// A call window, opened by the page's command as the CRM opens it, offers the editing items alone.
TEST_F(ContextMenu, ACallWindowOffersTheEditingItemsAlone) {
    const test::Settled opened =
        test::eval_async(window_->page(), QStringLiteral("return await window.__TRAVALTO__.invoke("
                                                         "'show_incoming_call', {roomId: 'r', "
                                                         "callerName: 'Zoé'});"));
    ASSERT_TRUE(opened.fulfilled) << opened.value.toString().toStdString();
    WebWindow* call = web_host().window(QStringLiteral("incoming-call"));
    ASSERT_TRUE(call);
    ASSERT_TRUE(test::wait_loaded(call->page()));
    ASSERT_TRUE(test::wait_until([&] {
        return test::script_value(call->page(),
                                  QStringLiteral("!!document.getElementById('notes')"))
            .value_or(false)
            .toBool();
    }));
    ASSERT_TRUE(test::window_manager_sync());

    for (const QString& id : {QStringLiteral("text"), QStringLiteral("link")}) {
        const RightClick reading = right_click(*call, middle_of(*call, id));
        EXPECT_TRUE(reading.requested) << id.toStdString();
        EXPECT_FALSE(reading.menu)
            << id.toStdString() << ": " << labels(*reading.menu).toStdString();
        dismiss_menu();
    }
    const RightClick field = right_click(*call, word_in_notes(*call, 1));
    ASSERT_TRUE(field.menu);
    EXPECT_EQ(labels(*field.menu),
              QStringLiteral("Couper | Copier | Coller | — | Tout sélectionner"));
    dismiss_menu();
    call->close();
    EXPECT_TRUE(
        test::wait_until([] { return !web_host().window(QStringLiteral("incoming-call")); }));
}

} // namespace
} // namespace travalto

int main(int argc, char** argv) {
    travalto::test::ShellTestSetup setup;
    setup.context = travalto::test::blank_page_context(QStringLiteral("/blank.html"));
    setup.context.assets.emplace(QStringLiteral("/editing.html"), travalto::editing_page);
    // The CRM's floating pages served among the local ones, so that a call window shows one.
    setup.context.config =
        travalto::config_for_origin(travalto::WebHost::local_origin().toStdString());
    setup.context.assets.emplace(QStringLiteral("/travalto/floating-incoming.html"),
                                 travalto::editing_page);
    setup.context.clock = std::make_shared<travalto::test::ManualClock>();
    setup.commands = travalto::program_commands();
    return travalto::test::run_shell_tests(argc, argv, std::move(setup));
}
