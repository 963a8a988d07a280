/*
 * Replaces the engine's context menu on a window with one built from the engine's last request.
 * The policy set on the window makes Qt emit a signal for each request; its handler turns the
 * engine's data into a ContextMenuTarget, has context_menu_items choose the entries, and shows
 * them as a QMenu. A triggered entry comes back through carry_out, which passes it to the page.
 */
#include "shell/context_menu.h"

#include "shell/context_menu_items.h"
#include "shell/web_window.h"

#include <QMenu>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>

namespace travalto {

namespace {

ContextMenuTarget target_of(const QWebEngineContextMenuRequest& request) {
    const QWebEngineContextMenuRequest::EditFlags flags = request.editFlags();
    return {.editable = request.isContentEditable(),
            .can_cut = flags.testFlag(QWebEngineContextMenuRequest::CanCut),
            .can_copy = flags.testFlag(QWebEngineContextMenuRequest::CanCopy),
            .can_paste = flags.testFlag(QWebEngineContextMenuRequest::CanPaste),
            .can_select_all = flags.testFlag(QWebEngineContextMenuRequest::CanSelectAll),
            .selected_text = request.selectedText(),
            .link = request.linkUrl(),
            .misspelled_word = request.misspelledWord(),
            .suggestions = request.spellCheckerSuggestions()};
}

// The engine's actions act on the target of the last request, the one this menu was made for:
// a new request cannot come while the menu is open.
void carry_out(WebWindow& window, const MenuItem& item) {
    QWebEnginePage* page = window.page();
    switch (item.command) {
    case MenuCommand::replace_word:
        page->replaceMisspelledWord(item.replacement);
        return;
    case MenuCommand::cut:
        page->triggerAction(QWebEnginePage::Cut);
        return;
    case MenuCommand::copy:
        page->triggerAction(QWebEnginePage::Copy);
        return;
    case MenuCommand::paste:
        page->triggerAction(QWebEnginePage::Paste);
        return;
    case MenuCommand::select_all:
        page->triggerAction(QWebEnginePage::SelectAll);
        return;
    case MenuCommand::copy_link:
        page->triggerAction(QWebEnginePage::CopyLinkToClipboard);
        return;
    case MenuCommand::inspect:
        // InspectElement addresses an attached inspector, so the devtools are opened first.
        window.open_devtools();
        page->triggerAction(QWebEnginePage::InspectElement);
        return;
    case MenuCommand::separator:
        return;
    }
}

void show_menu(WebWindow& window, const ContextMenuScope& scope, QPoint position) {
    const QWebEngineContextMenuRequest* request = window.lastContextMenuRequest();
    // The engine may have no request to describe, and then there is nothing to build a menu from.
    if (!request) {
        return;
    }
    const std::vector<MenuItem> items = context_menu_items(target_of(*request), scope);
    if (items.empty()) {
        return;
    }
    auto* menu = new QMenu(&window);
    // popup() returns while the menu is still open, so the menu lives on the heap and deletes
    // itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : items) {
        if (item.command == MenuCommand::separator) {
            menu->addSeparator();
            continue;
        }
        // Qt reads a single ampersand in an action's text as a keyboard mnemonic. Doubling it
        // shows "R&D" as written; the replacement works on a copy, so the item keeps its own text.
        QAction* action =
            menu->addAction(QString(item.label).replace(QLatin1Char('&'), QLatin1String("&&")));
        action->setEnabled(item.enabled);
        // The item is captured by value because the list it comes from is gone by the time the
        // user picks an entry. With the window as context object, the connection ends when the
        // window does.
        QObject::connect(action, &QAction::triggered, &window,
                         [&window, item] { carry_out(window, item); });
    }
    menu->popup(window.mapToGlobal(position));
}

} // namespace

void offer_context_menu(WebWindow& window, const ContextMenuScope& scope) {
    window.setContextMenuPolicy(Qt::CustomContextMenu);
    // The scope is copied into the handler, so the caller's object need not outlive this call.
    QObject::connect(&window, &QWidget::customContextMenuRequested, &window,
                     [&window, scope](QPoint position) { show_menu(window, scope, position); });
}

} // namespace travalto
