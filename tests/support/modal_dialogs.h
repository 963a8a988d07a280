#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace travalto::test {

// What a modal dialog showed: its title, its text (a message box's, or an input dialog's label
// and value) and its buttons' texts.
struct DialogSeen {
    QString title;
    QString text;
    QString value;
    QStringList buttons;
};

// Answers the modal dialogs that open while it lives, from inside their own event loop (a page's
// synchronous alert, confirm or prompt holds the test's code until it is answered): records what
// each showed, then `answer` acts on it (clicks, keys).
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::function<void(QDialog&)> answer);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    const std::vector<DialogSeen>& seen() const { return seen_; }

private:
    std::function<void(QDialog&)> answer_;
    QTimer poll_;
    QPointer<QDialog> answered_;
    std::vector<DialogSeen> seen_;
};

// Presses a key in the dialog's focused widget, as the user would.
void press_key(QDialog& dialog, Qt::Key key);

// Clicks the button of the dialog whose text is `text`.
void click_button(QDialog& dialog, const QString& text);

} // namespace travalto::test
