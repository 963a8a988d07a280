#pragma once

class QCoreApplication;

namespace travalto {

// The program speaks French whatever the system's language: its locale, the web engine's
// (navigator.language, Accept-Language, the engine's own texts) and Qt's standard dialogs.
inline constexpr const char* product_language = "fr-FR";
inline constexpr const char* product_accept_language = "fr-FR,fr;q=0.9";

// Makes the product's language the default locale. Before the application is made: the web
// engine reads it when it starts.
void use_product_language();

// Loads Qt's own French texts (qtbase_fr.qm) from the translations folder beside the program,
// where the build and the installer put it, or else from Qt's, for what Qt shows the user (its
// dialogs, buttons and menus); the texts of its network, file and process errors, which reach the
// log and the commands' answers, stay as Qt writes them. Without the file Qt's texts stay English.
void install_qt_translations(QCoreApplication& application);

} // namespace travalto
