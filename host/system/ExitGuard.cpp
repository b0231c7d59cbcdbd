/*
 * Turns an unplanned end of the process into a tidy one: handlers for fatal signals, interrupt
 * signals and exit() read only state prepared beforehand (the pending file's path, whether a
 * progress line is open, the current phase, and a per-thread flag for plug-in code). A crash in
 * plug-in code is reported in one line and ends the process with status 1. A crash in host code is
 * re-raised with its default action. An interrupt tidies up and then re-raises. install() must run
 * on the main thread before any other guard is used. Phase and InsidePlugin restore the previous
 * value when they go, so they nest.
 */
#include "host/system/ExitGuard.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace exitguard {

namespace {

// Everything the handlers read is plain memory prepared in advance: nothing in a signal handler
// may allocate or lock.
std::array<char, 4096> pendingFile{};
std::atomic<bool> havePendingFile{false};
std::atomic<bool> progressLineOpen{false};
std::atomic<const char*> currentPhase{nullptr};
// The initial-exec model makes this variable a fixed offset from the thread pointer, so reading it
// inside a signal handler needs no lazy allocation.
[[gnu::tls_model("initial-exec")]] thread_local bool insidePlugin = false;
// Set by install(); any thread other than this one counts as running plug-in code.
pthread_t mainThread;
bool installed = false;
std::atomic<bool> standingDown{false};

constexpr std::array crashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr std::array interruptSignals{SIGINT, SIGTERM, SIGHUP};
constexpr int maxSignal = 65;
// Filled at install time because strsignal may not be called from a handler; signal numbers of
// maxSignal or more get no name in reports.
std::array<std::array<char, 48>, maxSignal> signalNames{};
// Room for the crash handler when the plug-in overran the main thread's stack.
std::array<char, 1 << 16> handlerStack{};

// Loops over partial writes and gives up quietly on an error or a zero-byte write, since a handler
// has nowhere to report it.
void writeText(const char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, length);
        if (written <= 0) {
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void writeNumber(int number) {
    char digits[16];
    // Digits are written from the end of the buffer backwards, so 11 fills the last two places
    // before the terminator and printing starts at the first of them.
    int at = sizeof digits - 1;
    digits[at] = '\0';
    unsigned value = static_cast<unsigned>(number);
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && at > 0);
    writeText(digits + at);
}

// Removes the partial file and ends the progress line; safe inside a signal handler.
void tidyUp() {
    // Each exchange clears its flag as it reads it, so a second pass through tidyUp (a handler and
    // then exit, say) neither writes another line end nor unlinks a second time.
    if (progressLineOpen.exchange(false)) {
        writeText("\n");
    }
    if (havePendingFile.exchange(false)) {
        unlink(pendingFile.data());
    }
}

bool inPluginCode() {
    // pthread_equal returns zero for different threads.
    return insidePlugin || pthread_equal(pthread_self(), mainThread) == 0;
}

void reportPluginEnd(const char* what) {
    writeText("brisolen-host: the plug-in ");
    writeText(what);
    writeText(" while ");
    const char* phase = currentPhase.load();
    writeText(phase != nullptr ? phase : "running");
    writeText("\n");
}

extern "C" void onCrash(int signalNumber) {
    tidyUp();
    if (!inPluginCode()) {
        // Our own fault: end the way the signal ends a program, core dump included.
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
        return;
    }
    writeText("brisolen-host: the plug-in crashed (signal ");
    writeNumber(signalNumber);
    if (signalNumber > 0 && signalNumber < maxSignal && signalNames[signalNumber][0] != '\0') {
        writeText(", ");
        writeText(signalNames[signalNumber].data());
    }
    writeText(") while ");
    const char* phase = currentPhase.load();
    writeText(phase != nullptr ? phase : "running");
    writeText("\n");
    // _exit skips the atexit handlers, so onExit does not run afterwards and print a second
    // report.
    _exit(1);
}

extern "C" void onInterrupt(int signalNumber) {
    tidyUp();
    // The default action now ends the program, so the caller sees the signal.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// A plug-in calling exit() passes here with its own status, which must not count as success.
extern "C" void onExit() {
    // After standDown the atexit handler is still registered and cannot be removed, so this flag
    // is what turns it off.
    if (standingDown) {
        return;
    }
    if (inPluginCode()) {
        tidyUp();
        reportPluginEnd("ended the process");
        // Replaces whatever status the plug-in passed to exit() with 1, and skips the remaining
        // exit handlers.
        _exit(1);
    }
    tidyUp();
}

void handle(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    // An empty mask blocks no other signals while a handler runs.
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

} // namespace

void install() {
    // Guards against registering onExit with atexit a second time.
    if (installed) {
        return;
    }
    installed = true;
    mainThread = pthread_self();
    for (const int signalNumber : crashSignals) {
        const char* name = strsignal(signalNumber);
        if (name != nullptr && signalNumber < maxSignal) {
            // Copies at most size - 1 bytes into a zero-filled slot, so every stored name keeps a
            // terminating zero.
            std::strncpy(signalNames[signalNumber].data(), name,
                         signalNames[signalNumber].size() - 1);
        }
    }
    stack_t stack{};
    stack.ss_sp = handlerStack.data();
    stack.ss_size = handlerStack.size();
    // SA_ONSTACK makes the crash handlers run on this stack, so a plug-in that overflowed the main
    // thread's stack can still be reported.
    sigaltstack(&stack, nullptr);
    for (const int signalNumber : crashSignals) {
        handle(signalNumber, onCrash, SA_ONSTACK | SA_RESETHAND | SA_NODEFER);
    }
    for (const int signalNumber : interruptSignals) {
        // SA_RESETHAND means a second interrupt during tidy-up ends the program through the
        // default action.
        handle(signalNumber, onInterrupt, SA_RESETHAND);
    }
    std::atexit(onExit);
}

void standDown() {
    standingDown = true;
    for (const int signalNumber : crashSignals) {
        std::signal(signalNumber, SIG_DFL);
    }
    for (const int signalNumber : interruptSignals) {
        std::signal(signalNumber, SIG_DFL);
    }
}

void setPendingFile(const std::string& path) {
    // A path that does not fit in the buffer with its terminator is not recorded, and any earlier
    // pending file stays registered. The flag is cleared before the copy and set after it, so a
    // handler never unlinks a half-copied path.
    if (path.size() < pendingFile.size()) {
        havePendingFile = false;
        std::memcpy(pendingFile.data(), path.c_str(), path.size() + 1);
        havePendingFile = true;
    }
}

void clearPendingFile() {
    havePendingFile = false;
}

void setProgressLineOpen(bool open) {
    progressLineOpen = open;
}

// The description pointer is read by a handler at any time, so it must outlive the Phase; string
// literals do.
Phase::Phase(const char* description) : previous(currentPhase.exchange(description)) {}

Phase::~Phase() {
    currentPhase = previous;
}

InsidePlugin::InsidePlugin() : wasInside(insidePlugin) {
    insidePlugin = true;
}

InsidePlugin::~InsidePlugin() {
    insidePlugin = wasInside;
}

} // namespace exitguard
