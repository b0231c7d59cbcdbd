// What the host does when the process ends in a way it did not choose: a plug-in crashing with
// a fatal signal or calling exit(), or the user interrupting the run. In every case a partial
// output file is removed and an open progress line is ended; a plug-in's crash or exit is
// reported in one line and ends the host with exit code 1.
#pragma once

#include <string>

namespace exitguard {

// Installs the signal and exit handlers; called once, early in main.
void install();

// Back to the default actions, for a child process whose parent reports how it ended.
void standDown();

// The one partial output file to remove when the process ends early.
void setPendingFile(const std::string& path);
void clearPendingFile();

// Whether a progress line without its line end is on stderr.
void setProgressLineOpen(bool open);

// What the host is doing, for the report of a crash: "processing", "opening the editor".
class Phase {
public:
    explicit Phase(const char* description);
    ~Phase();
    Phase(const Phase&) = delete;
    Phase& operator=(const Phase&) = delete;

private:
    const char* previous;
};

// Marks the calling thread as running the plug-in's code until the end of the scope, so that a
// crash or exit there is reported as the plug-in's. Threads the host did not start count as the
// plug-in's anyway.
class InsidePlugin {
public:
    InsidePlugin();
    ~InsidePlugin();
    InsidePlugin(const InsidePlugin&) = delete;
    InsidePlugin& operator=(const InsidePlugin&) = delete;

private:
    bool wasInside;
};

} // namespace exitguard
