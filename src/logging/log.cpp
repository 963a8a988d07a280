/*
 * Feeds the program's messages to Qt logging under one category. log_page_warn also raises a flag
 * that the message handler can query, so the record's origin travels beside its text.
 */
#include "logging/log.h"

Q_LOGGING_CATEGORY(travalto_log, "travalto_desktop", QtInfoMsg)

namespace travalto {

void log_info(const QString& message) {
    qCInfo(travalto_log).noquote().nospace() << message;
}
void log_warn(const QString& message) {
    qCWarning(travalto_log).noquote().nospace() << message;
}
void log_error(const QString& message) {
    qCCritical(travalto_log).noquote().nospace() << message;
}

namespace {
// One flag per thread: a page warning on one thread leaves records logged meanwhile on another
// unmarked.
thread_local bool page_caused = false;
}

void log_page_warn(const QString& message) {
    page_caused = true;
    // Qt calls the message handler on this thread before the statement ends, so the flag must be
    // set before it and cleared after it.
    qCWarning(travalto_log).noquote().nospace() << message;
    page_caused = false;
}

bool is_page_caused_record() {
    return page_caused;
}

} // namespace travalto
