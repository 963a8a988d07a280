#include "shell/page_dialogs.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QPointer>

namespace travalto {

namespace {

const QString ok_text = QStringLiteral("OK");
const QString cancel_text = QStringLiteral("Annuler");

// Runs the dialog until it is answered and gives its result; none when the dialog went with its
// parent meanwhile.
std::optional<int> run_modal(QDialog& dialog) {
    QPointer<QDialog> alive(&dialog);
    const int result = dialog.exec();
    return alive ? std::optional<int>(result) : std::nullopt;
}

} // namespace

QMessageBox* make_page_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                           const QString& message, QMessageBox::StandardButtons buttons) {
    auto* box = new QMessageBox(icon, title, message, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->setText(ok_text);
    }
    if (QAbstractButton* cancel = box->button(QMessageBox::Cancel)) {
        cancel->setText(cancel_text);
    }
    return box;
}

void ask_alert(QWidget* parent, const QString& title, const QString& message) {
    QMessageBox* box =
        make_page_box(parent, QMessageBox::Information, title, message, QMessageBox::Ok);
    if (run_modal(*box)) {
        delete box;
    }
}

bool ask_confirm(QWidget* parent, const QString& title, const QString& message) {
    QMessageBox* box = make_page_box(parent, QMessageBox::Question, title, message,
                                     QMessageBox::Ok | QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Cancel);
    if (!run_modal(*box)) {
        return false;
    }
    const bool confirmed = box->clickedButton() == box->button(QMessageBox::Ok);
    delete box;
    return confirmed;
}

std::optional<QString> ask_prompt(QWidget* parent, const QString& title, const QString& message,
                                  const QString& default_value) {
    auto* dialog = new QInputDialog(parent);
    dialog->setWindowTitle(title);
    dialog->setLabelText(message);
    dialog->setTextValue(default_value);
    dialog->setOkButtonText(ok_text);
    dialog->setCancelButtonText(cancel_text);
    const std::optional<int> result = run_modal(*dialog);
    if (!result) {
        return std::nullopt;
    }
    std::optional<QString> answer;
    if (*result == QDialog::Accepted) {
        answer = dialog->textValue();
    }
    delete dialog;
    return answer;
}

} // namespace travalto
