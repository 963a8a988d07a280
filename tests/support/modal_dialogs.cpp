#include "support/modal_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>

namespace travalto::test {

namespace {

DialogSeen what_shows(QDialog& dialog) {
    DialogSeen seen{dialog.windowTitle(), {}, {}, {}};
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        seen.text = box->text();
    } else if (auto* input = qobject_cast<QInputDialog*>(&dialog)) {
        seen.text = input->labelText();
        seen.value = input->textValue();
    }
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->isVisible()) {
            seen.buttons.append(button->text());
        }
    }
    seen.buttons.sort();
    return seen;
}

} // namespace

DialogAnswerer::DialogAnswerer(std::function<void(QDialog&)> answer)
    : answer_(std::move(answer)) {
    poll_.setInterval(10);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == answered_ || !dialog->isVisible()) {
            return;
        }
        answered_ = dialog;
        seen_.push_back(what_shows(*dialog));
        answer_(*dialog);
    });
    poll_.start();
}

DialogAnswerer::~DialogAnswerer() = default;

void press_key(QDialog& dialog, Qt::Key key) {
    QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void click_button(QDialog& dialog, const QString& text) {
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->text() == text) {
            button->click();
            return;
        }
    }
}

} // namespace travalto::test
