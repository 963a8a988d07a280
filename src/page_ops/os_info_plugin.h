#pragma once

#include "core/plugin.h"

#include <string>

namespace travalto {

// Facts about the system as the Windows product reports them, for every
// build: the update server and the CRM only know that product.
struct OsInfo {
    std::string eol;
    std::string type;
    std::string platform;
    std::string family;
    std::string version;
    std::string arch;
    std::string exe_extension;
};

// os.eol, os.type, os.platform, os.family, os.version, os.arch,
// os.exe_extension; the facts are read once, when the plug-in is created.
class OsInfoPlugin : public Plugin {
public:
    OsInfoPlugin();
    const char* name() const override { return "os"; }
    Result<void> initialize(Shell& shell) override;

private:
    OsInfo info_;
};

} // namespace travalto
