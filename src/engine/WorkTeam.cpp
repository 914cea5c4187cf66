// The work team: its helpers, its rounds and the ranges shared out on it.
#include "engine/WorkTeam.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

std::atomic<bool> callerYields{false};

}  // namespace

WorkTeam& WorkTeam::instance() {
    static WorkTeam* team = new WorkTeam(int(std::max(2u, std::thread::hardware_concurrency())));
    return *team;
}

void WorkTeam::setCallerYields(bool yield) {
    callerYields.store(yield, std::memory_order_relaxed);
}

void WorkTeam::run(std::size_t count, void (*task)(void*, std::size_t), void* context) {
    std::lock_guard<std::mutex> lock(roundMutex_);
    const uint64_t round = ++round_;
    // Closed while the round is set up: whoever reads its values below
    // finds the ticket of this round, closed or open, never an earlier one.
    ticket_.store((round << 32) | kClosed, std::memory_order_release);
    task_.store(task, std::memory_order_release);
    context_.store(context, std::memory_order_release);
    count_.store(count, std::memory_order_release);
    done_.store(0, std::memory_order_relaxed);
    ticket_.store(round << 32, std::memory_order_release);
    wake_.store(round, std::memory_order_release);
    wake_.notify_all();
    // A yielding caller, at full priority, leaves the tasks to the helpers,
    // which take the cores others leave; it joins in only when they have not
    // finished within a while (none may be running at all).
    const bool yield = callerYields.load(std::memory_order_relaxed);
    if (!yield) {
        work(round);
    }
    const auto joinAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    // Helpers run at a low priority and others may hold the cores: wait for
    // the last tasks asleep, not yielding on at full priority. The sleep is
    // bounded, so that a wake-up lost on the way delays a step by a
    // millisecond instead of stopping the caller for good.
    for (int spin = 0; done_.load(std::memory_order_acquire) < count; ++spin) {
        if (spin < 2000) {
            __builtin_ia32_pause();
            continue;
        }
        if (yield && std::chrono::steady_clock::now() >= joinAt) {
            work(round);
        }
        std::unique_lock<std::mutex> sleep(doneMutex_);
        doneChanged_.wait_for(
            sleep, yield ? std::chrono::microseconds(250) : std::chrono::microseconds(1000),
            [&] { return done_.load(std::memory_order_acquire) >= count; });
    }
}

WorkTeam::WorkTeam(int size) : size_(size) {
    // Helpers are born with every signal blocked, so that a Ctrl-C or a
    // SIGTERM reaches a thread of the program's own, whose handler runs
    // at once, not a helper at low priority while the others write on.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    for (int i = 1; i < size; ++i) {
        std::thread([this] { help(); }).detach();
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void WorkTeam::help() {
    // Callers may run without pause (the layout does while a pathway is
    // shown); their helpers take the cores the drawing leaves (Mesa's
    // rasteriser has a thread per core), so a drag is not slowed. The caller
    // keeps its priority. On Linux the nice value is the calling thread's.
    setpriority(PRIO_PROCESS, 0, std::min(19, getpriority(PRIO_PROCESS, 0) + 10));
    uint64_t seen = 0;
    for (;;) {
        uint64_t round = wake_.load(std::memory_order_acquire);
        for (int spin = 0; round == seen; ++spin) {
            if (spin < 4000) {
                __builtin_ia32_pause();
            } else {
                wake_.wait(seen, std::memory_order_acquire);
            }
            round = wake_.load(std::memory_order_acquire);
        }
        seen = round;
        work(round);
    }
}

void WorkTeam::work(uint64_t round) {
    auto* task = task_.load(std::memory_order_acquire);
    void* context = context_.load(std::memory_order_acquire);
    const std::size_t count = count_.load(std::memory_order_acquire);
    uint64_t ticket = ticket_.load(std::memory_order_acquire);
    for (;;) {
        // A ticket of another round, or none left: the values read above
        // may be of another round too, and are not used.
        if ((ticket >> 32) != round || (ticket & kClosed) >= count) {
            return;
        }
        if (!ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel,
                                           std::memory_order_acquire)) {
            continue;
        }
        task(context, std::size_t(ticket & kClosed));
        if (done_.fetch_add(1, std::memory_order_release) + 1 >= count) {
            // Taken, so that the notice cannot fall between the waiter's
            // check and its sleep.
            std::lock_guard<std::mutex> waking(doneMutex_);
            doneChanged_.notify_all();
        }
        ticket = ticket_.load(std::memory_order_acquire);
    }
}

int poolThreads(int threads) {
    return threads > 0 ? threads : WorkTeam::instance().size();
}

namespace {

struct RangeTask {
    const std::function<void(std::size_t, std::size_t)>* body;
    std::size_t begin, end;
};

void runRange(RangeTask& task) {
    (*task.body)(task.begin, task.end);
}

}  // namespace

void shareRange(std::size_t n, int threads, std::size_t least,
                const std::function<void(std::size_t, std::size_t)>& body) {
    const std::size_t parts =
        std::clamp<std::size_t>(n / std::max<std::size_t>(least, 1), 1,
                                static_cast<std::size_t>(std::max(poolThreads(threads), 1)));
    Array<RangeTask> tasks(parts);
    for (std::size_t p = 0; p < parts; ++p) {
        tasks[p] = {&body, n * p / parts, n * (p + 1) / parts};
    }
    runShared<RangeTask, runRange>(tasks);
}
