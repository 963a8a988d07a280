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

} // namespace travalto
