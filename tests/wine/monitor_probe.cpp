// Prints what the call windows would use of the primary monitor: the monitor's log line (through
// the program's own log), then the call-mini's target position line.
#include "calls/placement.h"
#include "calls/primary_monitor.h"
#include "logging/log_sink.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication qt(argc, argv);
    travalto::install_console_log_sink();
    const travalto::LogicalSize monitor = travalto::primary_monitor_logical_size();
    const std::string line = travalto::target_position_line(travalto::call_mini_position(monitor));
    std::printf("%s\n", line.c_str());
    return 0;
}
