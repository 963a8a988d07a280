#include "update/installer_file.h"

#include "update/semver.h"

namespace travalto {

Result<std::string> installer_file_name(std::string_view version) {
    auto parsed = parse_semver(version);
    if (!parsed) {
        return fail("invalid release version `" + std::string(version) + "`: " + parsed.error());
    }
    return std::string(installer_file_prefix) + to_string(*parsed) + ".exe";
}

} // namespace travalto
