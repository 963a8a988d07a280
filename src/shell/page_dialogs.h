#pragma once

#include <QMessageBox>
#include <QString>

#include <optional>

class QWidget;

namespace travalto {

// The program's look for a page's dialogs: a message box over `parent` with the product's
// title, the page's message and French buttons ("OK", "Annuler"). The caller shows it.
QMessageBox* make_page_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                           const QString& message, QMessageBox::StandardButtons buttons);

// The engine's own alert, confirm and prompt, asked of the user while the page waits (the
// window stays usable; the rest of the program runs on). Échap is "Annuler".
void ask_alert(QWidget* parent, const QString& title, const QString& message);
bool ask_confirm(QWidget* parent, const QString& title, const QString& message);
// The text entered, or none when cancelled.
std::optional<QString> ask_prompt(QWidget* parent, const QString& title, const QString& message,
                                  const QString& default_value);

} // namespace travalto
