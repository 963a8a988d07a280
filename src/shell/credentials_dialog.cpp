/*
 * Builds a modal-style form with two text fields and two buttons, and leaves the outcome to
 * QDialog's accept and reject. The constructor does all the wiring; the accessors read the fields
 * as they stand, whether or not the dialog was accepted, so the caller must check the result
 * before using them.
 */
#include "shell/credentials_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace travalto {

namespace {

// QLabel guesses the format by default and would render markup found in the text. The realm comes
// from the server, so plain text is forced to show it literally.
QLabel* plain_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

CredentialsDialog::CredentialsDialog(const QString& message, const QString& realm, QWidget* parent)
    : QDialog(parent)
    , user_(new QLineEdit(this))
    , password_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("credentials-dialog"));
    setWindowTitle(QStringLiteral("Authentification requise"));
    user_->setObjectName(QStringLiteral("user"));
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plain_label(message, this));
    // An empty realm would otherwise leave a line with nothing between the quotation marks.
    if (!realm.isEmpty()) {
        layout->addWidget(plain_label(QStringLiteral("« %1 »").arg(realm), this));
    }
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Identifiant"), user_);
    fields->addRow(QStringLiteral("Mot de passe"), password_);
    layout->addLayout(fields);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* sign_in =
        buttons->addButton(QStringLiteral("Se connecter"), QDialogButtonBox::AcceptRole);
    // Pressing Enter in a field then submits the form.
    sign_in->setDefault(true);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    user_->setFocus();
}

QString CredentialsDialog::user() const {
    return user_->text();
}

QString CredentialsDialog::password() const {
    return password_->text();
}

} // namespace travalto
