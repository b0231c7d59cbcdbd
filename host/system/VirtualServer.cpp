/*
 * Starts a virtual X server in a forked child and learns its display number through a pipe. The
 * server writes the number followed by a newline to the descriptor passed with -displayfd. The
 * parent reads until that newline, waiting up to 15 seconds for each byte. If nothing arrives, the
 * child is terminated.
 */
#include "host/system/VirtualServer.h"

#include "host/HostError.h"
#include "host/system/ChildTermination.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

VirtualServer::VirtualServer() {
    int channel[2];
    if (pipe(channel) != 0) {
        throw HostError("cannot start Xvfb");
    }
    // The read end is closed by exec in the child, so only the write end reaches the server.
    fcntl(channel[0], F_SETFD, FD_CLOEXEC);
    const std::string fd = std::to_string(channel[1]);
    pid = fork();
    if (pid == 0) {
        // The server gets SIGTERM if the host dies first.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen",
               "0", "1280x1024x24", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy of the write end closed, the read sees end of file if the server
    // exits without writing.
    close(channel[1]);
    std::string number;
    pollfd wait{channel[0], POLLIN, 0};
    char c = 0;
    // A failed fork leaves pid negative and skips the loop, so number stays empty.
    while (pid > 0 && poll(&wait, 1, 15000) > 0 && read(channel[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(channel[0]);
    if (number.empty()) {
        if (pid > 0) {
            terminateChild(pid);
        }
        throw HostError("cannot start Xvfb (is it installed?)");
    }
    name = ":" + number;
}

VirtualServer::~VirtualServer() {
    terminateChild(pid);
}
