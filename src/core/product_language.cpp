#include "core/product_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace travalto {

namespace {

// Qt's texts for the user (dialogs, buttons, menus) in French. Those of the network and of files
// and processes stay as Qt writes them: they reach the log and the commands' failure texts, which
// the log's readers and the CRM's code know in that form ("Connection refused").
class UserFacingTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* source_text, const char* disambiguation,
                      int n) const override {
        if (context && kept_as_written(QLatin1String(context))) {
            return {};
        }
        return QTranslator::translate(context, source_text, disambiguation, n);
    }

private:
    static bool kept_as_written(QLatin1String context) {
        static const QLatin1String prefixes[] = {
            QLatin1String("QNetwork"),     QLatin1String("QAbstractSocket"),
            QLatin1String("QSsl"),         QLatin1String("QHttp"),
            QLatin1String("QHostInfo"),    QLatin1String("QNativeSocketEngine"),
            QLatin1String("QSocks5"),      QLatin1String("QLocalSocket"),
            QLatin1String("QLocalServer"), QLatin1String("QTcpServer"),
            QLatin1String("QProcess"),     QLatin1String("QIODevice"),
            QLatin1String("QFileDevice"),  QLatin1String("QSaveFile")};
        for (const QLatin1String prefix : prefixes) {
            if (context.startsWith(prefix)) {
                return true;
            }
        }
        return false;
    }
};

} // namespace

void use_product_language() {
    QLocale::setDefault(QLocale(QString::fromLatin1(product_language)));
}

void install_qt_translations(QCoreApplication& application) {
    auto* translator = new UserFacingTranslator(&application);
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
