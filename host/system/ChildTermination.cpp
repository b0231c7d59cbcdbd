#include "host/system/ChildTermination.h"

#include <cerrno>
#include <signal.h>
#include <sys/wait.h>
#include <thread>

namespace {

// True once the child has been reaped (or is no child of ours to reap), waiting at most `limit`.
bool reapedWithin(pid_t child, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const pid_t ended = waitpid(child, nullptr, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

bool terminateChild(pid_t child, TerminationPace pace) {
    for (int request = 0; request < pace.requests; ++request) {
        kill(child, SIGTERM);
        if (reapedWithin(child, pace.askAgainAfter)) {
            return true;
        }
    }
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return false;
}
