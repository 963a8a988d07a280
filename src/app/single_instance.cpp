#include "app/single_instance.h"

#include "platform/instance_place.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace travalto {

namespace {

constexpr int hand_over_limit_ms = 60000;
constexpr int lock_poll_ms = 200;
constexpr int connect_ms = 500;
constexpr int answer_ms = 5000;

const QByteArray come_forward_request = "come-forward\n";
const QByteArray came_forward_answer = "ok\n";

// True once the holder of the claim has answered that it came forward.
bool ask_holder_to_come_forward(const QString& channel) {
    QLocalSocket socket;
    socket.connectToServer(channel);
    if (!socket.waitForConnected(connect_ms)) {
        return false;
    }
    socket.write(come_forward_request);
    if (!socket.waitForBytesWritten(connect_ms)) {
        return false;
    }
    QByteArray answer;
    QDeadlineTimer deadline(answer_ms);
    while (!answer.contains('\n') && !deadline.hasExpired() &&
           socket.state() == QLocalSocket::ConnectedState) {
        socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        answer += socket.readAll();
    }
    return answer == came_forward_answer;
}

} // namespace

InstanceClaim::InstanceClaim(std::unique_ptr<QLockFile> lock, QString channel)
    : lock_(std::move(lock))
    , channel_(std::move(channel)) {}

InstanceClaim::~InstanceClaim() = default;

Result<std::unique_ptr<InstanceClaim>> InstanceClaim::take(const QString& identifier) {
    const InstancePlace place = instance_place(identifier);
    auto lock = std::make_unique<QLockFile>(place.lock_file);
    // Held for the whole run: only a holder that has ended (crashed or not) loses it.
    lock->setStaleLockTime(0);

    QDeadlineTimer deadline(hand_over_limit_ms);
    while (!lock->tryLock(lock_poll_ms)) {
        if (lock->error() != QLockFile::LockFailedError) {
            // No place to claim (a read-only runtime directory): run unguarded.
            return std::unique_ptr<InstanceClaim>(new InstanceClaim(nullptr, place.channel));
        }
        // A holder that does not answer is still starting or on its way out.
        if (ask_holder_to_come_forward(place.channel)) {
            return std::unique_ptr<InstanceClaim>();
        }
        if (deadline.hasExpired()) {
            return fail("Travalto est déjà ouvert mais ne répond pas");
        }
    }
    return std::unique_ptr<InstanceClaim>(new InstanceClaim(std::move(lock), place.channel));
}

void InstanceClaim::serve(std::function<void()> come_forward) {
    come_forward_ = std::move(come_forward);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &InstanceClaim::give_up);
    resume();
}

void InstanceClaim::give_up() {
    if (server_) {
        server_->close();
        server_->deleteLater();
        server_ = nullptr;
    }
}

void InstanceClaim::resume() {
    if (!lock_ || server_) {
        return;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock: a channel left behind belongs to an instance that has ended.
    QLocalServer::removeServer(channel_);
    connect(server_, &QLocalServer::newConnection, this, &InstanceClaim::answer_next);
    server_->listen(channel_);
}

void InstanceClaim::answer_next() {
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto answer = [this, socket] {
            if (!socket->canReadLine()) {
                return;
            }
            if (socket->readLine() == come_forward_request && server_ && come_forward_) {
                come_forward_();
                socket->write(came_forward_answer);
            }
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, answer);
        answer(); // the request may have arrived with the connection
    }
}

} // namespace travalto
