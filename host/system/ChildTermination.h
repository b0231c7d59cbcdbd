// Ending a child process that shuts down cleanly on SIGTERM, such as a virtual X server, and
// reaping it.
//
// One request is not always enough: Xvfb looks for a termination request just before it goes to
// sleep, and a SIGTERM that arrives between that look and the sleep is only seen when the server
// next wakes, which can be ten minutes later (its screen-saver timer). So the request is repeated
// while the child still runs, and a child that ignores every request is killed.
#pragma once

#include <chrono>
#include <sys/types.h>

struct TerminationPace {
    // How long the child has to end after each request before it is asked again.
    std::chrono::milliseconds askAgainAfter{250};
    // Requests before the child is killed outright.
    int requests = 40;
};

// Returns once the child has ended and been reaped: true when it ended on a request, false when it
// had to be killed.
bool terminateChild(pid_t child, TerminationPace pace = {});
