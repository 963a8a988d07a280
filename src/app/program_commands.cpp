#include "app/program_commands.h"

#include "app/app_version_command.h"

namespace travalto {

CommandTable program_commands() {
    CommandTable table;
    table.add("app_version", app_version_command);
    return table;
}

} // namespace travalto
