#pragma once

#include <QLoggingCategory>
#include <QString>

// Every record of the program itself carries this target.
Q_DECLARE_LOGGING_CATEGORY(travalto_log)

namespace travalto {

void log_info(const QString& message);
void log_warn(const QString& message);
void log_error(const QString& message);

} // namespace travalto
