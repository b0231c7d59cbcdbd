/*
 * Each check runs in a forked child. The parent flushes its output, maps a call table that both
 * processes share, forks, and keeps the read end of a pipe in running. The child runs the check
 * under a 300-second alarm, writes one verdict letter followed by the reason into the pipe, and
 * leaves with _exit. awaitOne polls waitpid every 20 ms without blocking, killing between polls
 * any child whose current call into the plug-in has passed the limit. It then reads the ended
 * child's pipe and turns the status and report into an Outcome.
 */
#include "host/validation/CheckProcess.h"

#include "host/HostError.h"
#include "host/plugin/CallTracker.h"
#include "host/plugin/PluginLibrary.h"
#include "host/system/ExitGuard.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace validation {
namespace {

// Far beyond what any check needs on a working plug-in, even under a sanitizer.
constexpr unsigned checkTimeoutSeconds = 300;
constexpr auto watchPeriod = std::chrono::milliseconds(20);

// Catch order matters: all three check exceptions derive from std::runtime_error, so the skip and
// warn handlers must come before std::exception, which turns CheckFailure and anything else into a
// failure. Notes are joined with "; ", e.g. {"a", "b"} gives "a; b".
Outcome runHere(const Check& check, const std::string& pluginPath, std::uint64_t seed) {
    try {
        const PluginLibrary library(pluginPath);
        std::mt19937_64 random(seed);
        CheckContext context{library, random};
        check.run(context);
        std::string notes;
        for (const auto& note : context.notes) {
            notes += (notes.empty() ? "" : "; ") + note;
        }
        return {Verdict::pass, notes};
    } catch (const CheckSkipped& skipped) {
        return {Verdict::skip, skipped.what()};
    } catch (const CheckWarning& warning) {
        return {Verdict::warn, warning.what()};
    } catch (const std::exception& failure) {
        return {Verdict::fail, failure.what()};
    }
}

// Loops over partial writes; a failing or zero-byte write ends the loop quietly and leaves the
// report short.
void writeAll(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
        if (count <= 0) {
            return;
        }
        written += static_cast<std::size_t>(count);
    }
}

// Reads until end of file, which comes only once every write end is closed, or until an error.
std::string readAll(int descriptor) {
    std::string text;
    char chunk[4096];
    ssize_t count = 0;
    while ((count = read(descriptor, chunk, sizeof chunk)) > 0) {
        text.append(chunk, static_cast<std::size_t>(count));
    }
    return text;
}

[[noreturn]] void runInChild(const Check& check, const std::string& pluginPath, std::uint64_t seed,
                             int resultPipe, calltracker::Table* calls) {
    // A crash or exit here is reported by the parent, from how this process ended.
    exitguard::standDown();
    calltracker::useTable(calls);
    // By default SIGALRM kills the child after 300 s; outcomeOfChild reports that signal as a
    // timeout.
    alarm(checkTimeoutSeconds);
    const Outcome outcome = runHere(check, pluginPath, seed);
    // One letter carries the verdict, e.g. a skip with reason "no programs" is written as "Sno
    // programs", which outcomeOfChild splits back into the letter and the rest.
    const char code = outcome.verdict == Verdict::pass   ? 'P'
                      : outcome.verdict == Verdict::skip ? 'S'
                      : outcome.verdict == Verdict::warn ? 'W'
                                                         : 'F';
    writeAll(resultPipe, code + outcome.reason);
    // No exit handlers: the plug-in's module state is not ours to tear down.
    _exit(0);
}

// " in opcode 1 (close)" when the child was inside a call of the plug-in, else nothing.
std::string inCall(const calltracker::LongestCall& call) {
    return call.description.empty() ? std::string() : " in " + call.description;
}

Outcome outcomeOfChild(int status, const std::string& report,
                       const calltracker::LongestCall& lastCall) {
    // The signal is judged first, since a killed child may have written nothing. An empty report
    // after a normal exit means writeAll was never reached, e.g. exit(3) inside the plug-in gives
    // "exit status 3". Any letter other than P, S or W counts as a failure.
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        if (signal == SIGALRM) {
            return {Verdict::fail, "did not finish within " + std::to_string(checkTimeoutSeconds) +
                                       " seconds" + inCall(lastCall)};
        }
        return {Verdict::fail, "the process died of signal " + std::to_string(signal) + " (" +
                                   strsignal(signal) + ")" + inCall(lastCall)};
    }
    if (report.empty()) {
        return {Verdict::fail, "the process ended without a result, exit status " +
                                   std::to_string(WEXITSTATUS(status)) + inCall(lastCall)};
    }
    const Verdict verdict = report[0] == 'P'   ? Verdict::pass
                            : report[0] == 'S' ? Verdict::skip
                            : report[0] == 'W' ? Verdict::warn
                                               : Verdict::fail;
    return {verdict, report.substr(1)};
}

// The call table a child shares with the parent: mapped before the fork, so both see it.
class SharedCallTable {
public:
    SharedCallTable() {
        // Anonymous shared memory mapped before fork stays mapped in both processes, and the Table
        // is built in it with placement new; copying is deleted so the mapping is unmapped only
        // once.
        void* memory = mmap(nullptr, sizeof(calltracker::Table), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            throw HostError("cannot share memory with the checks' processes");
        }
        table = new (memory) calltracker::Table;
    }
    ~SharedCallTable() { munmap(table, sizeof(calltracker::Table)); }
    SharedCallTable(const SharedCallTable&) = delete;
    SharedCallTable& operator=(const SharedCallTable&) = delete;

    calltracker::Table* get() const { return table; }

private:
    calltracker::Table* table = nullptr;
};

} // namespace

// A check running in its child process.
struct CheckProcesses::RunningCheck {
    std::size_t slot = 0;
    pid_t child = -1;
    int resultPipe = -1;
    std::chrono::steady_clock::time_point start;
    std::shared_ptr<SharedCallTable> calls;
    // Set when the parent ended the child for a hung call.
    std::string hungIn;
};

CheckProcesses::CheckProcesses(double callLimitSeconds) : callLimit(callLimitSeconds) {}

CheckProcesses::~CheckProcesses() = default;

std::size_t CheckProcesses::runningCount() const {
    return running.size();
}

void CheckProcesses::start(const Check& check, const std::string& pluginPath, std::uint64_t seed,
                           std::ostream& out, std::size_t slot) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw HostError("cannot create a pipe for the checks");
    }
    // What is buffered now must not be written a second time by the child.
    out.flush();
    std::fflush(nullptr);
    // A new table for each check, made before fork so the child inherits the mapping; RunningCheck
    // keeps it alive until awaitOne erases the entry.
    auto calls = std::make_shared<SharedCallTable>();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        throw HostError("cannot start a process for the checks");
    }
    if (child == 0) {
        close(pipeEnds[0]);
        runInChild(check, pluginPath, seed, pipeEnds[1], calls->get());
    }
    // The parent closes its write end so that readAll sees end of file once the child's end
    // closes.
    close(pipeEnds[1]);
    running.push_back({slot, child, pipeEnds[0], start, calls, {}});
}

void CheckProcesses::endHungChildren() {
    for (RunningCheck& check : running) {
        // A child that has already been killed is skipped, so it is killed and described only
        // once.
        if (!check.hungIn.empty()) {
            continue;
        }
        const calltracker::LongestCall call = calltracker::longestCall(*check.calls->get());
        if (!call.description.empty() && call.seconds > callLimit) {
            char limit[32];
            // The limit is printed with one decimal, e.g. 2.5 gives "no return within 2.5 s";
            // awaitOne reports this text instead of the SIGKILL.
            std::snprintf(limit, sizeof limit, "%.1f", callLimit);
            check.hungIn = "hung in " + call.description + ": no return within " + limit + " s";
            kill(check.child, SIGKILL);
        }
    }
}

std::pair<std::size_t, FinishedCheck> CheckProcesses::awaitOne() {
    int status = 0;
    pid_t ended = -1;
    for (;;) {
        // Waits for any child of this process. EINTR retries, while other errors, such as no
        // children left, leave the loop with ended at -1, which matches no entry and throws.
        ended = waitpid(-1, &status, WNOHANG);
        if (ended > 0 || (ended < 0 && errno != EINTR)) {
            break;
        }
        endHungChildren();
        std::this_thread::sleep_for(watchPeriod);
    }
    const auto found =
        std::find_if(running.begin(), running.end(),
                     [ended](const RunningCheck& check) { return check.child == ended; });
    if (found == running.end()) {
        throw HostError("lost track of the checks' processes");
    }
    // The child has ended, so its end of the pipe is closed and the report is complete.
    const std::string report = readAll(found->resultPipe);
    close(found->resultPipe);
    FinishedCheck finished;
    if (!found->hungIn.empty()) {
        finished.outcome = {Verdict::fail, found->hungIn};
    } else {
        finished.outcome =
            outcomeOfChild(status, report, calltracker::longestCall(*found->calls->get()));
    }
    // Measured from just before fork to the reap, so it includes up to one 20 ms poll period.
    finished.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - found->start).count();
    finished.done = true;
    const std::size_t slot = found->slot;
    running.erase(found);
    return {slot, finished};
}

} // namespace validation
