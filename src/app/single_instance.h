#pragma once

#include "common/result.h"

#include <QObject>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace travalto {

// The claim of the one running instance of the user's session. The first start holds
// it for its whole life and takes hand-overs from later starts; a later start asks it
// to come forward and ends. An instance on its way out to an installer gives the claim
// up first, and a start that meets such an instance waits for it to end.
class InstanceClaim : public QObject {
    Q_OBJECT
public:
    enum class Outcome { claimed, handed_over };

    // What the user is told, in a box, when the holder has neither ended nor answered in time.
    static constexpr const char* unanswered_message =
        "Travalto est déjà ouvert mais ne répond pas. Fermez-le ou redémarrez la session.";

    // Takes the claim or hands over to the instance that holds it. Runs before the
    // application object exists, and fails once the holder has neither ended nor
    // answered within the time limit.
    static Result<std::unique_ptr<InstanceClaim>> take(const QString& identifier);

    ~InstanceClaim() override;

    // Starts taking hand-overs; `come_forward` runs on the main thread for each one.
    void serve(std::function<void()> come_forward);
    // Stops taking hand-overs while keeping the claim: later starts wait for this
    // process to end.
    void give_up();
    // Takes hand-overs again after give_up().
    void resume();

private:
    InstanceClaim(std::unique_ptr<QLockFile> lock, QString channel);
    void answer_next();

    std::unique_ptr<QLockFile> lock_;
    QString channel_;
    QLocalServer* server_ = nullptr;
    std::function<void()> come_forward_;
};

} // namespace travalto
