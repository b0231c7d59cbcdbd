// brisolen-host: loads a plug-in library as an audio host does and runs it on the command line.
#include "host/HostError.h"
#include "host/commands/CommandLine.h"
#include "host/commands/Commands.h"
#include "host/plugin/RequestHandler.h"
#include "host/system/ExitGuard.h"

#include <iostream>
#include <string>
#include <variant>
#include <vector>

namespace {

// Returned for a runtime error, a failed validation or output that could not be written to
// standard output.
constexpr int exitFailure = 1;
// Returned only for a UsageError, which main also follows with the --help hint.
constexpr int exitUsage = 2;

// One handler per alternative of the command: a command added without its handler is a compile
// error, as no handler accepts it.
template <typename... Handlers> struct CommandHandlers : Handlers... {
    using Handlers::operator()...;
};
// Lets CommandHandlers{...} deduce its bases from the lambdas' types, which cannot be named.
template <typename... Handlers> CommandHandlers(Handlers...) -> CommandHandlers<Handlers...>;

// Returns the exit code of a command that ran to its end.
int runCommand(const CommandLine& commandLine) {
    // Set before the command runs, so request reporting follows --verbose throughout it.
    requesthandler::setVerbose(commandLine.verbose);
    const int exitCode =
        std::visit(CommandHandlers{
                       [](const HelpRequest&) {
                           std::cout << usageText();
                           return 0;
                       },
                       [](const VersionRequest&) {
                           std::cout << versionText();
                           return 0;
                       },
                       [](const InfoOptions& options) {
                           runInfo(options, std::cout);
                           return 0;
                       },
                       [](const ProcessOptions& options) {
                           runProcess(options, std::cout);
                           return 0;
                       },
                       [](const BenchOptions& options) {
                           runBench(options, std::cout);
                           return 0;
                       },
                       [](const EditorOptions& options) {
                           runEditor(options, std::cout);
                           return 0;
                       },
                       [](const ValidateOptions& options) {
                           // The one command whose outcome, not only an exception, picks the exit
                           // code.
                           return runValidate(options, std::cout) ? 0 : exitFailure;
                       },
                   },
                   commandLine.command);
    // Printed only when the command returned; a throw skips it.
    if (commandLine.verbose) {
        std::cerr << "brisolen-host: " << requesthandler::automationReports()
                  << " automation report(s) received\n";
    }
    return exitCode;
}

} // namespace

int main(int argc, char** argv) {
    // Installed before parsing, so it is in place for the whole run.
    exitguard::install();
    try {
        // argv + 1 leaves out the program name.
        const int exitCode =
            runCommand(parseCommandLine(std::vector<std::string>(argv + 1, argv + argc)));
        // A failed write to standard output, such as a closed pipe or a full disk, turns a success
        // into exitFailure once the flush shows it.
        std::cout.flush();
        return std::cout.good() ? exitCode : exitFailure;
    } catch (const UsageError& error) {
        std::cerr << "brisolen-host: " << error.what() << "\n"
                  << "Try 'brisolen-host --help' for usage.\n";
        return exitUsage;
    } catch (const std::exception& error) {
        std::cerr << "brisolen-host: " << error.what() << '\n';
        return exitFailure;
    }
}
