#pragma once

#include <QLoggingCategory>
#include <QString>

// Every record of the program itself carries this target.
Q_DECLARE_LOGGING_CATEGORY(travalto_log)

namespace travalto {

void log_info(const QString& message);
void log_warn(const QString& message);
void log_error(const QString& message);

// A warning that a page caused, its text partly the page's (a refused command): it counts
// against what pages may take of the log, as their console messages do.
void log_page_warn(const QString& message);

// True while log_page_warn hands its record to the sink, on that thread.
bool is_page_caused_record();

} // namespace travalto
