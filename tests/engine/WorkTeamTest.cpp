// The work team: every task of a round runs once and is done when the round
// returns, also with rounds asked for from several threads at once and with a
// caller that leaves its tasks to the helpers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>

#include "engine/WorkTeam.h"

namespace {

void countRun(void* counts, std::size_t i) {
    (*static_cast<Array<std::atomic<int>>*>(counts))[i].fetch_add(1);
}

// Runs `rounds` rounds of `tasks` tasks; true when after each one every task
// had run once more.
bool roundsRunWhole(int rounds, std::size_t tasks) {
    Array<std::atomic<int>> counts(tasks);
    for (int round = 1; round <= rounds; ++round) {
        WorkTeam::instance().run(tasks, countRun, &counts);
        for (const std::atomic<int>& count : counts) {
            if (count.load() != round) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

TEST(WorkTeam, EveryTaskRunsOnceBeforeItsRoundReturns) {
    EXPECT_GE(WorkTeam::instance().size(), 2);
    for (const bool yield : {false, true}) {
        WorkTeam::setCallerYields(yield);
        for (const std::size_t tasks : {1, 3, 1000}) {
            EXPECT_TRUE(roundsRunWhole(20, tasks)) << tasks << " tasks, yield " << yield;
        }
    }
    WorkTeam::setCallerYields(false);

    // Rounds of different callers take turns; none takes another's tasks.
    std::atomic<int> whole{0};
    Array<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&whole, t] { whole += roundsRunWhole(200, 17 + t) ? 1 : 0; });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(whole.load(), 4);
}

TEST(WorkTeam, ShareRangeCoversEveryItemOnceInContiguousRuns) {
    for (const int threads : {0, 1, 3}) {
        Array<std::atomic<int>> seen(10000);
        std::atomic<int> runs{0};
        shareRange(seen.size(), threads, 100, [&](std::size_t from, std::size_t to) {
            ++runs;
            for (std::size_t i = from; i < to; ++i) {
                seen[i].fetch_add(1);
            }
        });
        for (const std::atomic<int>& count : seen) {
            ASSERT_EQ(count.load(), 1) << threads << " threads";
        }
        EXPECT_EQ(runs.load(), poolThreads(threads)) << "one run a thread";
    }
}
