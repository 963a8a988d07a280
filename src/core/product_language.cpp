#include "core/product_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace travalto {

void use_product_language() {
    QLocale::setDefault(QLocale(QString::fromLatin1(product_language)));
}

void install_qt_translations(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    const QLocale locale(QString::fromLatin1(product_language));
    for (const QString& folder :
         {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    delete translator;
}

} // namespace travalto
