// The virtual X server is ended by asking it until it goes: a server that misses a request, as
// Xvfb does when the request arrives just as it goes to sleep, is asked again, and one that
// ignores every request is killed. Either way the child is reaped before the call returns.
#include "host/system/ChildTermination.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t requestsSeen = 0;

void countRequest(int) {
    requestsSeen = requestsSeen + 1;
}

// A child that ends on its n-th SIGTERM, or never when n is 0; returns once it listens.
pid_t startChildEndingOnRequest(int n) {
    int ready[2];
    if (pipe(ready) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        struct sigaction action {};
        action.sa_handler = countRequest;
        sigaction(SIGTERM, &action, nullptr);
        const char byte = 1;
        static_cast<void>(write(ready[1], &byte, 1));
        while (n == 0 || requestsSeen < n) {
            pause();
        }
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    static_cast<void>(read(ready[0], &byte, 1));
    close(ready[0]);
    return child;
}

bool reaped(pid_t child) {
    return waitpid(child, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

struct TerminationCase {
    const char* name;
    int endsOnRequest;
    bool endsOnARequest;
};

class ChildTermination : public testing::TestWithParam<TerminationCase> {};

TEST_P(ChildTermination, EndsAndReapsTheChild) {
    const pid_t child = startChildEndingOnRequest(GetParam().endsOnRequest);
    ASSERT_GT(child, 0);
    const TerminationPace pace{std::chrono::milliseconds(50), 5};
    EXPECT_EQ(terminateChild(child, pace), GetParam().endsOnARequest);
    EXPECT_TRUE(reaped(child));
}

INSTANTIATE_TEST_SUITE_P(Cases, ChildTermination,
                         testing::Values(TerminationCase{"OnTheFirstRequest", 1, true},
                                         TerminationCase{"AfterMissingTwoRequests", 3, true},
                                         TerminationCase{"NeverSoItIsKilled", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scripts that start Xvfb end it the same way in shell (scripts/stop-server.sh), from exit
// traps under set -e, and in dash too (the 32-bit guest's jobs).
struct ScriptCase {
    const char* name;
    const char* shell;
    int endsOnRequest;
};

class StopServerScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(StopServerScript, EndsAndReapsTheChildWithoutFailingTheCaller) {
    const ScriptCase& script = GetParam();
    const std::string ready = std::string(BRISOLEN_TEST_OUTPUT_DIR) + "/stop-server-ready-" +
                              std::to_string(getpid()) + "-" + script.name;
    std::remove(ready.c_str());
    const std::string command = std::string(script.shell) +
                                " " BRISOLEN_TESTS_DIR "/host/stop-server-check.sh " +
                                std::to_string(script.endsOnRequest) + " " + ready;
    const int status = std::system(command.c_str());
    std::remove(ready.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 0) << command;
}

INSTANTIATE_TEST_SUITE_P(Cases, StopServerScript,
                         testing::Values(ScriptCase{"BashOnTheFirstRequest", "bash", 1},
                                         ScriptCase{"BashAfterMissingOne", "bash", 2},
                                         ScriptCase{"DashOnTheFirstRequest", "dash", 1},
                                         ScriptCase{"DashAfterMissingOne", "dash", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
