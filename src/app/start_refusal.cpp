#include "app/start_refusal.h"

#include "core/product_language.h"

#include <QApplication>
#include <QMessageBox>
#include <QtGlobal>

namespace travalto {

void show_start_refusal(int& argc, char** argv, const QString& message) {
    use_product_language();
    // A box needs no OpenGL, which the X11 connection would load from Mesa for nothing (leaving
    // what it allocated behind once unloaded); only the X11 platform reads the variable. Qt's
    // warnings about this short-lived application, such as the one for the OpenGL context that
    // the web engine's library asks for as any application is made, reach no log: dropped.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QApplication application(argc, argv);
    install_qt_translations(application);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Travalto"), message, QMessageBox::Ok);
    box.exec();
}

} // namespace travalto
