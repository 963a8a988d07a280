#pragma once

#include <QDialog>

class QLineEdit;

namespace travalto {

// Asks for the user name and password that a server or a proxy wants. Nothing is kept: the
// engine holds the answer for the session, and "remember me" is not offered.
class CredentialsDialog : public QDialog {
public:
    // `message`: who asks, in the user's words; `realm`: the server's own words, shown as given.
    CredentialsDialog(const QString& message, const QString& realm, QWidget* parent = nullptr);

    QString user() const;
    QString password() const;

private:
    QLineEdit* user_;
    QLineEdit* password_;
};

} // namespace travalto
