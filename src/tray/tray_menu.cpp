#include "tray/tray_menu.h"

#include "core/main_window.h"
#include "core/shell.h"
#include "tray/tray.h"

#include <QMenu>

namespace travalto {

namespace {

const TrayMenuEntry separator{};

std::vector<TrayMenuEntry> common_entries() {
    return {{QStringLiteral("show"), QStringLiteral("Afficher Travalto")},
            {QStringLiteral("check-updates"), QStringLiteral("Vérifier les mises à jour")},
            separator,
            {QStringLiteral("quit"), QStringLiteral("Quitter")}};
}

void run_if_given(const std::function<void()>& action) {
    if (action) {
        action();
    }
}

} // namespace

std::vector<TrayMenuEntry> initial_menu_entries() {
    return common_entries();
}

std::vector<TrayMenuEntry> update_menu_entries(const QString& version) {
    std::vector<TrayMenuEntry> entries{
        {QStringLiteral("apply-update"),
         QStringLiteral("↻ Redémarrer pour appliquer la v") + version},
        separator};
    for (TrayMenuEntry& entry : common_entries()) {
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::unique_ptr<QMenu> make_tray_menu(const std::vector<TrayMenuEntry>& entries) {
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuEntry& entry : entries) {
        if (entry.id.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        // The label is plain text: no '&' in it may become an accelerator.
        QString label = entry.label;
        QAction* action = menu->addAction(label.replace(QLatin1Char('&'), QLatin1String("&&")));
        action->setData(entry.id);
        action->setObjectName(entry.id);
    }
    return menu;
}

void handle_tray_menu_event(Shell& shell, const TrayActions& actions, const QString& id) {
    if (id == QLatin1String("show")) {
        reveal_main_window(shell);
    } else if (id == QLatin1String("check-updates")) {
        run_if_given(actions.check_updates);
    } else if (id == QLatin1String("apply-update")) {
        run_if_given(actions.apply_update);
    } else if (id == QLatin1String("quit")) {
        shell.request_exit(0);
    }
}

} // namespace travalto
