#include "page_ops/dialog_operations.h"

#include "core/command_args.h"
#include "core/shell.h"
#include "shell/page_dialogs.h"
#include "shell/web_window.h"

#include <QCoro/QCoroSignal>

namespace travalto {

namespace {

struct DialogText {
    QString message;
    QString title;
};

Result<DialogText> read_text(const Shell& shell, const CommandArgs& args) {
    auto message = args.required_string("message");
    if (!message) {
        return message.failure();
    }
    auto title = args.optional_string("title");
    if (!title) {
        return title.failure();
    }
    return DialogText{QString::fromStdString(*message),
                      QString::fromStdString(title->value_or(shell.config().product_name))};
}

Result<QMessageBox::Icon> read_icon(const CommandArgs& args) {
    auto kind = args.optional_string("kind");
    if (!kind) {
        return kind.failure();
    }
    const std::string name = kind->value_or("info");
    if (name == "info") {
        return QMessageBox::Information;
    }
    if (name == "warning") {
        return QMessageBox::Warning;
    }
    if (name == "error") {
        return QMessageBox::Critical;
    }
    return fail("invalid args `kind` for operation `dialog.message`: unknown kind " + name);
}

QCoro::Task<CommandAnswer> show_message(Shell& shell, CommandCaller caller, nlohmann::json args) {
    const CommandArgs reader(CallKind::operation, caller.name, args);
    auto text = read_text(shell, reader);
    if (!text) {
        co_return text.failure();
    }
    auto icon = read_icon(reader);
    if (!icon) {
        co_return icon.failure();
    }
    QMessageBox* box =
        make_page_box(caller.window.data(), *icon, text->title, text->message, QMessageBox::Ok);
    box->open();
    // The box stays until the answer is read: the awaited signal is delivered through it.
    co_await qCoro(box, &QDialog::finished);
    box->deleteLater();
    co_return nlohmann::ordered_json(nullptr);
}

QCoro::Task<CommandAnswer> ask_confirmation(Shell& shell, CommandCaller caller,
                                            nlohmann::json args) {
    auto text = read_text(shell, CommandArgs(CallKind::operation, caller.name, args));
    if (!text) {
        co_return text.failure();
    }
    QMessageBox* box = make_page_box(caller.window.data(), QMessageBox::Question, text->title,
                                     text->message, QMessageBox::Ok | QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Ok);
    box->open();
    co_await qCoro(box, &QDialog::finished);
    const bool confirmed = box->clickedButton() == box->button(QMessageBox::Ok);
    box->deleteLater();
    co_return nlohmann::ordered_json(confirmed);
}

} // namespace

void add_dialog_operations(PageOperations& table) {
    table.add("dialog.message", show_message);
    table.add("dialog.confirm", ask_confirmation);
    table.add_page_script(page_script(QStringLiteral("dialogs")));
}

} // namespace travalto
