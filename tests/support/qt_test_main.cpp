// The main of the test programs that need an event loop but no shell of their own.
#include "support/run_all_tests.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication qt(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return travalto::test::run_all_tests();
}
