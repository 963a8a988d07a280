#pragma once

#include "core/command_args.h"

namespace travalto {

// The arguments of one page operation: null reads as absent for every key.
class PageArgs : public CallArgs {
public:
    PageArgs(std::string_view operation, const nlohmann::json& args)
        : CallArgs("operation", operation, args, NullKey::is_absent) {}
};

} // namespace travalto
