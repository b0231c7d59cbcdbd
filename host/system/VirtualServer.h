// A virtual X server started for the host when DISPLAY names none: Xvfb on a free display number
// (it picks the number itself), kept until the object goes.
#pragma once

#include <string>

class VirtualServer {
public:
    // Throws HostError when Xvfb cannot be started.
    VirtualServer();
    ~VirtualServer();
    VirtualServer(const VirtualServer&) = delete;
    VirtualServer& operator=(const VirtualServer&) = delete;

    const std::string& display() const { return name; }

private:
    int pid = -1;
    std::string name;
};
