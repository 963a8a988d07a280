/*
 * Takes operation calls from one page and reports the outcome through the answered signal, which
 * repeats the caller's id so that the page can match answers to calls. A call passes the access
 * check, the lookup of the operation and the parsing of its arguments, in that order, and the
 * first step that fails answers and ends it. An operation that runs answers through a reply
 * callback, possibly later.
 */
#include "page_ops/page_ops_bridge.h"

#include "page_ops/page_operations.h"
#include "shell/access.h"
#include "shell/bridge.h"
#include "shell/shell.h"
#include "shell/web_window.h"

#include <QWebEnginePage>

namespace travalto {

// The page is the QObject parent, so the bridge is deleted along with it.
PageOpsBridge::PageOpsBridge(Shell& shell, WebWindow& window, QWebEnginePage* page)
    : QObject(page)
    , shell_(shell)
    , window_label_(window.label())
    , window_(&window)
    , page_(page) {}

void PageOpsBridge::invoke(int id, const QString& operation, const QString& args_json) {
    // A page that is already gone gives an empty URL here, and the access rule decides on that.
    const QString origin = url_origin(page_ ? page_->url() : QUrl());
    if (auto allowed = check_page_operation(operation, window_label_, origin,
                                            shell_.config().capability_windows);
        !allowed) {
        emit answered(id, false, QString::fromStdString(allowed.error()));
        return;
    }
    const PageOperation* run = page_operations(shell_).find(operation.toStdString());
    if (!run) {
        emit answered(id, false, QStringLiteral("Operation %1 not found").arg(operation));
        return;
    }
    // The limit counts UTF-8 bytes, not QString characters. Text over the limit is never parsed
    // but marked as discarded, the same state a parse error leaves with exceptions turned off, so
    // one test below covers both.
    const QByteArray args_text = args_json.toUtf8();
    nlohmann::json args =
        args_text.size() > Bridge::max_args_bytes
            ? nlohmann::json(nlohmann::json::value_t::discarded)
            : nlohmann::json::parse(args_text.begin(), args_text.end(), nullptr, false);
    if (args.is_discarded()) {
        emit answered(id, false,
                      QStringLiteral("invalid args for operation `%1`: not valid JSON or too large")
                          .arg(operation));
        return;
    }
    // Shared through a pointer because copies of the callback must see the same flag; a second
    // reply is then dropped.
    auto answered_once = std::make_shared<bool>(false);
    PageReply reply = [self = QPointer<PageOpsBridge>(this), id,
                       answered_once](const PageAnswer& answer) {
        if (!self || *answered_once) {
            return;
        }
        *answered_once = true;
        if (answer) {
            // The replace handler puts a substitution character in place of invalid UTF-8, where
            // the default handler would throw.
            emit self->answered(id, true,
                                QString::fromStdString(answer->dump(
                                    -1, ' ', false, nlohmann::json::error_handler_t::replace)));
        } else {
            emit self->answered(id, false, QString::fromStdString(answer.error()));
        }
    };
    (*run)(PageCall{shell_, window_, operation}, args, std::move(reply));
}

} // namespace travalto
