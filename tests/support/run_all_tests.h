#pragma once

#include <gtest/gtest.h>

#include <cstdio>

namespace travalto::test {

// RUN_ALL_TESTS(), failed when the filter matches no test: a CTest entry that runs part of a
// program names that part by a filter, and a name that matches nothing must not pass.
inline int run_all_tests() {
    const int status = RUN_ALL_TESTS();
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "no test matches the filter\n");
        return 1;
    }
    return status;
}

} // namespace travalto::test
