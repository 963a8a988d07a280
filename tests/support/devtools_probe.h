#pragma once

#include "support/devtools.h"

#include <QProcessEnvironment>
#include <QString>

#include <chrono>

namespace travalto::test {

// The program's own pages seen from outside through the DevTools endpoint of its web
// engine. Qt WebEngine opens that endpoint on 127.0.0.1 when the process runs with
// QTWEBENGINE_REMOTE_DEBUGGING set to a port; the program itself reads nothing of it.
class DevToolsProbe {
public:
    DevToolsProbe();
    DevToolsProbe(const DevToolsProbe&) = delete;
    DevToolsProbe& operator=(const DevToolsProbe&) = delete;

    // Adds the variable that opens the endpoint to the program's environment.
    void add_to(QProcessEnvironment& environment) const;

    // Waits until the program's page has the keyboard focus and its element with this id
    // holds it: keys sent to the active window now reach that element.
    bool wait_for_focus(const QString& element_id,
                        std::chrono::milliseconds timeout = std::chrono::seconds(60));

    DevToolsEndpoint& endpoint() { return endpoint_; }

private:
    // The value of a JavaScript expression in the program's local page; nullopt while
    // the endpoint, the page or its answer is not there yet.
    std::optional<nlohmann::json> evaluate(const QString& expression,
                                           std::chrono::milliseconds timeout);
    bool connect_to_page(std::chrono::milliseconds timeout);

    DevToolsEndpoint endpoint_;
    DevToolsPage page_;
};

} // namespace travalto::test
