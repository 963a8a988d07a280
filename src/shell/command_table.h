#pragma once

#include "common/result.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

namespace travalto {

class Shell;

// Who invoked a command: the window's label and its top-level page's address.
struct CommandCaller {
    std::string window_label;
    std::string page_url;
};

// Answers keep the key order their command gives them.
using CommandAnswer = Result<nlohmann::ordered_json>;
using CommandHandler =
    std::function<QCoro::Task<CommandAnswer>(Shell&, const CommandCaller&, nlohmann::json args)>;

// The program's commands by exact, case-sensitive name.
class CommandTable {
public:
    void add(std::string name, CommandHandler handler) {
        handlers_.insert_or_assign(std::move(name), std::move(handler));
    }
    const CommandHandler* find(const std::string& name) const {
        const auto found = handlers_.find(name);
        return found == handlers_.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, CommandHandler, std::less<>> handlers_;
};

} // namespace travalto
