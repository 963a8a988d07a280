#include "platform/crash_handler.h"

#include "logging/log.h"
#include "platform/crash_handler_files.h"

namespace travalto {

void report_previous_crash(const std::filesystem::path& folder, std::string_view product_name) {
    if (folder.empty()) {
        return;
    }
    prune_crash_reports(folder, product_name, kept_crash_reports - 1);
    const auto note = take_crash_note(folder, product_name);
    if (!note) {
        return;
    }
    const QString text = QStringLiteral("La session précédente s'est terminée de façon inattendue");
    log_warn(note->empty() ? text
                           : QStringLiteral("%1 (%2)").arg(text, QString::fromUtf8(note->c_str())));
}

} // namespace travalto
