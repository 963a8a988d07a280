#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace travalto {

// What the user right-clicked, as the web engine reports it.
struct ContextMenuTarget {
    bool editable = false;
    bool can_cut = false;
    bool can_copy = false;
    bool can_paste = false;
    bool can_select_all = false;
    QString selected_text;
    QUrl link;
    QString misspelled_word;
    QStringList suggestions;
};

// What the window offers beyond editing.
struct ContextMenuScope {
    // Call windows offer the editing items alone.
    bool editing_only = false;
    bool devtools = false;
};

enum class MenuCommand {
    replace_word, // with the item's replacement
    cut,
    copy,
    paste,
    select_all,
    copy_link,
    inspect,
    separator,
};

struct MenuItem {
    MenuCommand command;
    QString label;
    bool enabled = true;
    QString replacement;

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// The program's context menu for a target, in order; empty: no menu at all. Nothing of a
// browser's navigation or page items is ever offered.
std::vector<MenuItem> context_menu_items(const ContextMenuTarget& target,
                                         const ContextMenuScope& scope);

} // namespace travalto
