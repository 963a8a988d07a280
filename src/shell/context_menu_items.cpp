/*
 * Chooses the entries of the context menu from plain data, without touching a widget or the
 * engine. Small helpers each build one group of related entries, possibly empty;
 * context_menu_items picks the groups that suit the target and scope, then joins them with
 * separators.
 */
#include "shell/context_menu_items.h"

namespace travalto {

namespace {

using Group = std::vector<MenuItem>;

MenuItem item(MenuCommand command, const QString& label, bool enabled = true) {
    return {command, label, enabled, QString()};
}

Group spelling(const ContextMenuTarget& target) {
    Group group;
    if (target.misspelled_word.isEmpty()) {
        return group;
    }
    for (const QString& suggestion : target.suggestions) {
        // The suggestion is both the text shown and the replacement word.
        group.push_back({MenuCommand::replace_word, suggestion, true, suggestion});
    }
    return group;
}

// Unavailable actions stay in the list but disabled, so the three entries keep their places.
Group clipboard(const ContextMenuTarget& target) {
    return {item(MenuCommand::cut, QStringLiteral("Couper"), target.can_cut),
            item(MenuCommand::copy, QStringLiteral("Copier"), target.can_copy),
            item(MenuCommand::paste, QStringLiteral("Coller"), target.can_paste)};
}

Group reading(const ContextMenuTarget& target) {
    Group group;
    if (target.link.isValid()) {
        group.push_back(item(MenuCommand::copy_link, QStringLiteral("Copier l'adresse du lien")));
    }
    if (!target.selected_text.isEmpty()) {
        group.push_back(item(MenuCommand::copy, QStringLiteral("Copier")));
    }
    return group;
}

} // namespace

std::vector<MenuItem> context_menu_items(const ContextMenuTarget& target,
                                         const ContextMenuScope& scope) {
    std::vector<Group> groups;
    // An editable target gets no link entry, even when it lies on a link. With editing_only set, a
    // target that is not editable leaves no group, and so an empty list.
    if (target.editable) {
        groups = {spelling(target),
                  clipboard(target),
                  {item(MenuCommand::select_all, QStringLiteral("Tout sélectionner"),
                        target.can_select_all)}};
    } else if (!scope.editing_only) {
        groups.push_back(reading(target));
    }
    if (!scope.editing_only && scope.devtools) {
        groups.push_back({item(MenuCommand::inspect, QStringLiteral("Inspecter"))});
    }

    std::vector<MenuItem> items;
    for (const Group& group : groups) {
        if (group.empty()) {
            continue;
        }
        // A separator goes only between two non-empty groups, never first or last. An editable
        // field without a misspelled word, with devtools on, gives three clipboard entries, a
        // separator, select all, a separator and inspect: seven items.
        if (!items.empty()) {
            items.push_back(item(MenuCommand::separator, QString()));
        }
        items.insert(items.end(), group.begin(), group.end());
    }
    return items;
}

} // namespace travalto
