/*
 * Starts Xvfb as a child process and learns the display number that Xvfb picked through a pipe.
 * stop ends the child through terminateChild and can be called any number of times.
 */
#include "XvfbServer.h"

#include "host/system/ChildTermination.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <string>

bool XvfbServer::start(int width, int height) {
    int channel[2];
    if (pipe(channel) != 0) {
        return false;
    }
    // Only the write end reaches Xvfb; its number is passed with -displayfd.
    fcntl(channel[0], F_SETFD, FD_CLOEXEC);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(channel[1]);
    pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlives a test that crashed
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen",
               "0", screen.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its own write copy, so the read sees end of file once the child's copy
    // closes, for example when exec fails and the child exits with 127.
    close(channel[1]);
    if (pid < 0) {
        close(channel[0]);
        return false;
    }
    std::string number;
    pollfd wait{channel[0], POLLIN, 0};
    char c = 0;
    // Collects characters up to the newline, giving up after 15 s without data or at end of file.
    while (poll(&wait, 1, 15000) > 0 && read(channel[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(channel[0]);
    if (number.empty()) {
        stop();
        return false;
    }
    name = ":" + number;
    return true;
}

void XvfbServer::stop() {
    if (pid > 0) {
        terminateChild(pid);
        pid = -1;
    }
}
