// Threads that share short steps of work with the thread that asks for them.
// A step of a fraction of a millisecond cut in tasks leaves no room for a
// thread pool's queue: handing out must cost microseconds, so the helpers
// wait spinning a little, then asleep on an atomic, and take tasks by a
// ticket that carries the round, so one that wakes late can never take a
// task of a later round. One team for the process (like a global pool);
// rounds of different callers take turns.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

#include "engine/Table.h"

class WorkTeam {
public:
    // One helper per core besides the caller; never destroyed: its helpers
    // wait until the process ends.
    static WorkTeam& instance();

    int size() const { return size_; }

    // Runs task(0 .. count-1) on this thread and the helpers; returns when
    // every task is done.
    void run(std::size_t count, void (*task)(void*, std::size_t), void* context);

    // While set, a round's caller leaves the tasks to the helpers, which run
    // at a low priority and so take only the cores that others leave; it
    // joins in when they have not finished within a while.
    static void setCallerYields(bool yield);

private:
    explicit WorkTeam(int size);

    void help();
    // Takes tasks of `round` while it has any left.
    void work(uint64_t round);

    static constexpr uint64_t kClosed = 0xffffffffu;
    const int size_;
    std::mutex roundMutex_;
    uint64_t round_ = 0;
    std::atomic<uint64_t> wake_{0};
    std::atomic<uint64_t> ticket_{0};
    std::atomic<void (*)(void*, std::size_t)> task_{nullptr};
    std::atomic<void*> context_{nullptr};
    std::atomic<std::size_t> count_{0};
    std::atomic<std::size_t> done_{0};
    std::mutex doneMutex_;
    std::condition_variable doneChanged_;
};

// The threads work may be shared with: `threads`, or the team's all for 0.
int poolThreads(int threads);

// Runs every task, on the work team when there is more than one.
template <class Task, void (*Run)(Task&)>
void runShared(Array<Task>& tasks) {
    if (tasks.size() == 1) {
        Run(tasks[0]);
        return;
    }
    WorkTeam::instance().run(
        tasks.size(), [](void* all, std::size_t i) { Run(static_cast<Task*>(all)[i]); },
        tasks.data());
}

// Runs body over [0, n) in contiguous runs, one per thread (one run below
// `least` items a thread): for per-item work where each item is written by
// its own run only.
void shareRange(std::size_t n, int threads, std::size_t least,
                const std::function<void(std::size_t, std::size_t)>& body);
