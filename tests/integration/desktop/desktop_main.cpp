// The main of the desktop tests: one server double for the whole process.
#include "support/desktop_program.h"
#include "support/run_all_tests.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdio>

namespace travalto::test {

DemoServer* desktop_server = nullptr;

} // namespace travalto::test

int main(int argc, char** argv) {
    QCoreApplication qt(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    travalto::test::DemoServer server;
    if (const std::string error = server.start(); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    travalto::test::desktop_server = &server;
    return travalto::test::run_all_tests();
}
