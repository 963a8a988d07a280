#pragma once

#include <QDialog>
#include <QList>
#include <QSslCertificate>

#include <optional>

class QListWidget;

namespace travalto {

// Lists the certificates the system offers to a server that asks for one. Nothing is sent until
// the user confirms a choice, even when there is only one.
class CertificateChooser : public QDialog {
public:
    CertificateChooser(const QString& host, QList<QSslCertificate> certificates,
                       QWidget* parent = nullptr);

    // The certificate selected when the dialog was accepted.
    std::optional<QSslCertificate> chosen() const;

    // One line of the list: who the certificate names, who issued it, until when it is valid.
    static QString describe(const QSslCertificate& certificate);

private:
    QList<QSslCertificate> certificates_;
    QListWidget* list_;
};

} // namespace travalto
