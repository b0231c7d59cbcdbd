// A virtual X server of the test's own: Xvfb on a free display number that the server picks
// itself (-displayfd), kept alive between clients (-noreset), and stopped by its process id.
#pragma once

#include <string>
#include <sys/types.h>

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False when Xvfb cannot be started.
    bool start(int width = 1280, int height = 1024);
    void stop();
    // ":N"
    const std::string& display() const { return name; }

private:
    pid_t pid = -1;
    std::string name;
};
