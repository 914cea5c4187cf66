// Runs the running test again in a new process of this test program, for
// work a fork of the test process cannot do: threads do not come along into
// a fork, so in one made after Qt's thread pool started a blocking map waits
// for ever. A test so run starts with
//     if (!inFreshProcess()) {
//         EXPECT_EQ(rerunInFreshProcess(seconds), 0);
//         return;
//     }
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

inline constexpr const char* kFreshProcessVariable = "CORVIDANE_FRESH_PROCESS";

// True in the process rerunInFreshProcess started.
inline bool inFreshProcess() {
    return std::getenv(kFreshProcessVariable) != nullptr;
}

// The exit code of the new process, which runs this test alone (0 when it
// passed), or -1 when it did not end within `seconds`.
inline int rerunInFreshProcess(unsigned seconds) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<char*> arguments{program.data(), filter.data(), nullptr};
    std::vector<std::string> variables{std::string(kFreshProcessVariable) + "=1"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        variables.emplace_back(*variable);
    }
    std::vector<char*> environment;
    for (std::string& variable : variables) {
        environment.push_back(variable.data());
    }
    environment.push_back(nullptr);

    std::fflush(stdout);
    std::fflush(stderr);
    // Between fork and exec only calls that are safe in a fork of a process
    // with threads; the alarm outlives the exec.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(seconds);
        ::execve(program.c_str(), arguments.data(), environment.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
