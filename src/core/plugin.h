#pragma once

#include "common/result.h"

#include <functional>
#include <utility>

namespace travalto {

class Shell;
struct AppConfig;

// A facility of the application, set up in registration order while the application is built.
// A class of its own only for a life of its own (something to set before the application is made,
// prepare, or once everything is, started) or for what it makes, which it owns: the application
// frees the plug-ins last registered first, once the windows are gone. What only adds to the shell
// is an InitStep.
class Plugin {
public:
    virtual ~Plugin() = default;
    virtual const char* name() const = 0;
    // Before the Qt application exists: what must be set before it is made.
    virtual void prepare(const AppConfig&) {}
    virtual Result<void> initialize(Shell& shell) = 0;
    // Once every plug-in is initialised, the log included.
    virtual void started(Shell&) {}
};

// One function run in the plug-ins' order while the application is built; its failure is
// named `name`.
class InitStep final : public Plugin {
public:
    using Step = std::function<Result<void>(Shell&)>;

    InitStep(const char* name, Step step)
        : name_(name)
        , step_(std::move(step)) {}

    const char* name() const override { return name_; }
    Result<void> initialize(Shell& shell) override { return step_(shell); }

private:
    const char* name_;
    Step step_;
};

} // namespace travalto
