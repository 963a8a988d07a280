#include "shell/idle_memory_trim.h"

#include "core/clock.h"
#include "platform/memory_trim.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace travalto {

IdleMemoryTrim::IdleMemoryTrim(Clock& clock, QObject* parent)
    : QObject(parent)
    , clock_(clock) {}

void IdleMemoryTrim::traffic() {
    ++calls_;
    if (!waiting_) {
        waiting_ = true;
        give_back_once_quiet();
    }
}

QCoro::Task<> IdleMemoryTrim::give_back_once_quiet() {
    const QPointer<IdleMemoryTrim> self(this);
    for (std::uint64_t seen = calls_ + 1; seen != calls_;) {
        seen = calls_;
        auto sleeping = clock_.sleep_for(quiet_period);
        if (!co_await sleeping || !self) {
            co_return;
        }
    }
    waiting_ = false;
    // On a worker: going through a heap of a gigabyte holds the allocator's locks for a while.
    auto giving = QtConcurrent::run(&give_free_memory_back);
    co_await giving;
    if (self) {
        emit self->given_back();
    }
}

} // namespace travalto
