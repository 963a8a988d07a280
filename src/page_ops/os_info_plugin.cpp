/*
 * Answers the os.* operations from one set of facts filled in when the plug-in is constructed. The
 * kernel version is read from the running system, while the other facts are constants.
 * Initialization turns each fact into an operation that returns it as a JSON string.
 */
#include "page_ops/os_info_plugin.h"

#include "page_ops/page_operations.h"

#include <QSysInfo>

namespace travalto {

OsInfoPlugin::OsInfoPlugin()
    : info_{.eol = "\r\n",
            .type = "windows",
            .platform = "windows",
            .family = "windows",
            .version = QSysInfo::kernelVersion().toStdString(),
            .arch = "x86_64",
            .exe_extension = "exe"} {}

Result<void> OsInfoPlugin::initialize(Shell& shell) {
    PageOperations& table = page_operations(shell);
    // Pairs an operation name with a pointer to the member that answers it; a new fact needs a
    // member, a value in the constructor and a row here.
    const std::pair<const char*, std::string OsInfo::*> facts[] = {
        {"os.eol", &OsInfo::eol},
        {"os.type", &OsInfo::type},
        {"os.platform", &OsInfo::platform},
        {"os.family", &OsInfo::family},
        {"os.version", &OsInfo::version},
        {"os.arch", &OsInfo::arch},
        {"os.exe_extension", &OsInfo::exe_extension}};
    for (const auto& [operation, field] : facts) {
        // The value is copied into the handler, so answering does not depend on this plug-in still
        // being alive.
        table.add(operation, [value = info_.*field](PageCall, nlohmann::json) {
            return answer_now(nlohmann::json(value));
        });
    }
    return {};
}

} // namespace travalto
