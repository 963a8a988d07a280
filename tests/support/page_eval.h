#pragma once

#include <QString>
#include <QVariant>

#include <chrono>
#include <optional>

#include "support/qt_print.h"

class QWebEnginePage;

namespace travalto::test {

struct Settled {
    bool fulfilled = false;
    QVariant value; // the value, or the rejection as text
};

// Runs a script in the page and waits for its value: none when the page has not answered in
// time (a later answer is dropped safely).
std::optional<QVariant> script_value(QWebEnginePage* page, const QString& script,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Runs an async JavaScript function body in the page and waits for its promise.
// Example: eval_async(page, "return await window.__TRAVALTO__.invoke('app_version');")
Settled eval_async(QWebEnginePage* page, const QString& body);

// Waits until the page has finished loading (true) or the time is up.
bool wait_loaded(QWebEnginePage* page);

} // namespace travalto::test
