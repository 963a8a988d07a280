#pragma once

#include "common/result.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace travalto {

class Shell;

// Who made a call: the window's label, its top-level page's address and the
// name the page called. Handlers take it by value: the window may close while
// a handler waits, so `window` is checked before use.
struct CommandCaller {
    std::string window_label;
    std::string page_url;
    std::string name;
    QPointer<QWidget> window;
};

// The one answer of every name pages call, the program's commands and the local pages'
// operations alike: a JSON value, whose keys keep the order its handler gives them, or a
// failure text.
using CommandAnswer = Result<nlohmann::ordered_json>;
using CommandHandler =
    std::function<QCoro::Task<CommandAnswer>(Shell&, CommandCaller, nlohmann::json args)>;

// Decided at call time from the calling window's label and its top-level page's
// origin; a failure is the refusal text the page gets.
using AccessRule = std::function<Result<void>(const QString& name, const QString& window_label,
                                              const QString& page_origin)>;

// A family of names that pages call, with its own access rule and its own wording of the
// failures the bridge answers itself. In the texts, %1 is the called name and %2 the size limit,
// filled in one pass (QString::arg): a name that holds "%2" stays as it is.
struct CallFamily {
    AccessRule access;
    bool warn_on_refusal = false;
    QString not_found;
    QString too_large;
    QString not_json;
    std::map<std::string, CommandHandler, std::less<>> handlers;
};

// Every name pages may call, by family, then by exact, case-sensitive name. The program's
// commands are the family `program_family`; other families (the local pages' operations) join it
// with their own rule.
class CommandTable {
public:
    static constexpr std::string_view program_family = "command";

    // Adds to the program's commands.
    void add(std::string name, CommandHandler handler) {
        add_to(program_family, std::move(name), std::move(handler));
    }
    void add_to(std::string_view family, std::string name, CommandHandler handler) {
        family_entry(family).handlers.insert_or_assign(std::move(name), std::move(handler));
    }
    // Sets a family's rule and texts; the names it already holds stay.
    void define(std::string_view family, CallFamily rules) {
        CallFamily& entry = family_entry(family);
        rules.handlers = std::move(entry.handlers);
        entry = std::move(rules);
    }

    const CallFamily* family(std::string_view name) const {
        const auto found = families_.find(name);
        return found == families_.end() ? nullptr : &found->second;
    }
    // One of the program's commands.
    const CommandHandler* find(std::string_view name) const { return find(program_family, name); }
    const CommandHandler* find(std::string_view family_name, std::string_view name) const {
        const CallFamily* entries = family(family_name);
        if (!entries) {
            return nullptr;
        }
        const auto found = entries->handlers.find(name);
        return found == entries->handlers.end() ? nullptr : &found->second;
    }
    std::vector<std::string> names(std::string_view family_name) const {
        std::vector<std::string> all;
        if (const CallFamily* entries = family(family_name)) {
            for (const auto& entry : entries->handlers) {
                all.push_back(entry.first);
            }
        }
        return all;
    }

private:
    CallFamily& family_entry(std::string_view name) {
        auto found = families_.find(name);
        if (found == families_.end()) {
            found = families_.emplace(std::string(name), CallFamily{}).first;
        }
        return found->second;
    }

    std::map<std::string, CallFamily, std::less<>> families_;
};

} // namespace travalto
