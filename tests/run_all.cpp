#include "run_all.h"

#include <iostream>

#include <gtest/gtest.h>

int runAllTests(const char *name)
{
    const int status = RUN_ALL_TESTS();
    if (testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::cerr << name
                  << ": no test case ran: the filter (GTEST_FILTER or --gtest_filter) or the "
                     "shard (GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX) selects none\n";
        return 1;
    }
    return status;
}
