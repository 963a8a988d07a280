#include "shell/context_menu_items.h"

#include <gtest/gtest.h>

#include <string>

namespace travalto {
namespace {

// The menu as one line: labels in order, "—" for a separator, a disabled item in brackets,
// a spelling suggestion as "→ replacement".
std::string shown(const std::vector<MenuItem>& items) {
    QStringList parts;
    for (const MenuItem& item : items) {
        QString part = item.command == MenuCommand::separator ? QStringLiteral("—")
                       : item.command == MenuCommand::replace_word
                           ? QStringLiteral("→ ") + item.replacement
                           : item.label;
        parts << (item.enabled ? part : QLatin1Char('[') + part + QLatin1Char(']'));
    }
    return parts.join(QStringLiteral(" | ")).toStdString();
}

ContextMenuTarget field(bool with_selection = false) {
    ContextMenuTarget target;
    target.editable = true;
    target.can_cut = with_selection;
    target.can_copy = with_selection;
    target.can_paste = true;
    target.can_select_all = true;
    if (with_selection) {
        target.selected_text = QStringLiteral("devis");
    }
    return target;
}

ContextMenuTarget misspelled(QStringList suggestions) {
    ContextMenuTarget target = field();
    target.misspelled_word = QStringLiteral("fenetre");
    target.suggestions = std::move(suggestions);
    return target;
}

ContextMenuTarget page(const QString& link, const QString& selected_text) {
    ContextMenuTarget target;
    target.link = QUrl(link);
    target.selected_text = selected_text;
    return target;
}

ContextMenuTarget link_with_selection() {
    return page(QStringLiteral("https://crm.example.fr/devis/42"), QStringLiteral("le devis"));
}

const ContextMenuScope main_window{.editing_only = false, .devtools = true};
const ContextMenuScope main_without_devtools{.editing_only = false, .devtools = false};
const ContextMenuScope call_window{.editing_only = true, .devtools = true};

struct MenuCase {
    const char* name;
    ContextMenuTarget target;
    ContextMenuScope scope;
    std::string menu;
};

class ContextMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(ContextMenu, OffersTheItemsOfItsTarget) {
    EXPECT_EQ(shown(context_menu_items(GetParam().target, GetParam().scope)), GetParam().menu);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ContextMenu,
    ::testing::Values(
        MenuCase{"EmptyField", field(), main_window,
                 "[Couper] | [Copier] | Coller | — | Tout sélectionner | — | Inspecter"},
        MenuCase{"SelectionInAField", field(true), main_window,
                 "Couper | Copier | Coller | — | Tout sélectionner | — | Inspecter"},
        MenuCase{"MisspelledWord",
                 misspelled({QStringLiteral("fenêtre"), QStringLiteral("fenêtré")}), main_window,
                 "→ fenêtre | → fenêtré | — | [Couper] | [Copier] | Coller | — | "
                 "Tout sélectionner | — | Inspecter"},
        MenuCase{"MisspelledWordWithoutSuggestion", misspelled({}), main_window,
                 "[Couper] | [Copier] | Coller | — | Tout sélectionner | — | Inspecter"},
        MenuCase{"SuggestionsWithoutAMisspelledWord",
                 [] {
                     ContextMenuTarget target = misspelled({QStringLiteral("fenêtre")});
                     target.misspelled_word.clear();
                     return target;
                 }(),
                 main_window,
                 "[Couper] | [Copier] | Coller | — | Tout sélectionner | — | Inspecter"},
        MenuCase{"Link", page(QStringLiteral("mailto:zoe@example.fr"), QString()), main_window,
                 "Copier l'adresse du lien | — | Inspecter"},
        MenuCase{"SelectedLink", link_with_selection(), main_window,
                 "Copier l'adresse du lien | Copier | — | Inspecter"},
        MenuCase{"SelectedText", page(QString(), QStringLiteral("Zoé")), main_window,
                 "Copier | — | Inspecter"},
        MenuCase{"Page", {}, main_window, "Inspecter"},
        MenuCase{"PageWithoutDevtools", {}, main_without_devtools, ""},
        MenuCase{"SelectedLinkWithoutDevtools", link_with_selection(), main_without_devtools,
                 "Copier l'adresse du lien | Copier"},
        MenuCase{"FieldWithoutDevtools", field(true), main_without_devtools,
                 "Couper | Copier | Coller | — | Tout sélectionner"},
        MenuCase{"CallWindowField", misspelled({QStringLiteral("fenêtre")}), call_window,
                 "→ fenêtre | — | [Couper] | [Copier] | Coller | — | Tout sélectionner"},
        MenuCase{"CallWindowSelectedLink", link_with_selection(), call_window, ""},
        MenuCase{"CallWindowPage", {}, call_window, ""}),
    [](const ::testing::TestParamInfo<MenuCase>& menu_case) { return menu_case.param.name; });

} // namespace
} // namespace travalto
