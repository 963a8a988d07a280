#include "page_ops/os_operations.h"

#include <QSysInfo>

#include <string>
#include <utility>

namespace travalto {

void add_os_operations(PageOperations& table) {
    const std::pair<const char*, std::string> facts[] = {
        {"os.eol", "\r\n"},
        {"os.type", "windows"},
        {"os.platform", "windows"},
        {"os.family", "windows"},
        {"os.version", QSysInfo::kernelVersion().toStdString()},
        {"os.arch", "x86_64"},
        {"os.exe_extension", "exe"}};
    for (const auto& [operation, value] : facts) {
        table.add(operation, [fact = value](Shell&, CommandCaller, nlohmann::json) {
            return answer_now(nlohmann::ordered_json(fact));
        });
    }
}

} // namespace travalto
