#include "shell/certificate_chooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace travalto {

CertificateChooser::CertificateChooser(const QString& host, QList<QSslCertificate> certificates,
                                       QWidget* parent)
    : QDialog(parent)
    , certificates_(std::move(certificates))
    , list_(new QListWidget(this)) {
    setObjectName(QStringLiteral("certificate-chooser"));
    setWindowTitle(QStringLiteral("Certificat client"));
    auto* layout = new QVBoxLayout(this);
    auto* message =
        new QLabel(QStringLiteral("Le serveur %1 demande un certificat pour vous identifier. "
                                  "Choisissez celui à lui présenter :")
                       .arg(host),
                   this);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    layout->addWidget(message);
    for (const QSslCertificate& certificate : certificates_) {
        list_->addItem(describe(certificate));
    }
    list_->setCurrentRow(0);
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* use =
        buttons->addButton(QStringLiteral("Utiliser ce certificat"), QDialogButtonBox::AcceptRole);
    use->setEnabled(list_->currentRow() >= 0);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    connect(list_, &QListWidget::currentRowChanged, use,
            [use](int row) { use->setEnabled(row >= 0); });
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::optional<QSslCertificate> CertificateChooser::chosen() const {
    const int row = list_->currentRow();
    if (result() != Accepted || row < 0 || row >= certificates_.size()) {
        return std::nullopt;
    }
    return certificates_[row];
}

QString CertificateChooser::describe(const QSslCertificate& certificate) {
    return QStringLiteral("%1 — émis par %2, valable jusqu'au %3")
        .arg(certificate.subjectDisplayName(), certificate.issuerDisplayName(),
             certificate.expiryDate().toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
}

} // namespace travalto
