#include "page_ops/dialog_operations.h"

#include "core/command_args.h"
#include "core/shell.h"
#include "shell/page_dialogs.h"

#include <QCoro/QCoroSignal>

#include <optional>
#include <string>

namespace travalto {

namespace {

struct DialogText {
    QString message;
    QString title;
};

Result<DialogText> read_text(const Shell& shell, CommandArgs& args) {
    std::string message;
    std::optional<std::string> title;
    args.read("message", message);
    args.read("title", title);
    if (const auto& failure = args.failure()) {
        return *failure;
    }
    return DialogText{QString::fromStdString(message),
                      QString::fromStdString(title.value_or(shell.config().product_name))};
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
    CommandArgs reader(CallKind::operation, caller.name, args);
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
    CommandArgs reader(CallKind::operation, caller.name, args);
    auto text = read_text(shell, reader);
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
