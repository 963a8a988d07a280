/*
 * Each print request gets its own printer and dialog, and accepting the dialog starts an
 * asynchronous print whose outcome is logged. The handlers' captures share the printer, which
 * passes from the dialog's handler to the one waiting for the result.
 */
#include "shell/printing.h"

#include "logging/log.h"
#include "shell/web_window.h"

#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace travalto {

void print_on_request(WebWindow& window) {
    QObject::connect(&window, &QWebEngineView::printRequested, &window, [&window] {
        // The printer must outlive the dialog and the asynchronous print that follows.
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        auto* dialog = new QPrintDialog(printer.get(), &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        log_info(QStringLiteral("Impression demandée : boîte de dialogue d'impression ouverte"));
        QObject::connect(dialog, &QDialog::accepted, &window, [&window, printer] {
            // The result handler holds its own connection so that it can drop it after one result.
            // Left connected, it would log again for every later print and keep its printer alive.
            auto finished = std::make_shared<QMetaObject::Connection>();
            *finished = QObject::connect(&window, &QWebEngineView::printFinished, &window,
                                         [printer, finished](bool printed) {
                                             QObject::disconnect(*finished);
                                             if (printed) {
                                                 log_info(QStringLiteral("Impression envoyée"));
                                             } else {
                                                 log_warn(QStringLiteral("Impression échouée"));
                                             }
                                         });
            window.print(printer.get());
        });
        // Returns at once, while the dialog is still up.
        dialog->open();
    });
}

} // namespace travalto
