/*
 * Turns the program's arguments into one CommandLine and holds the fixed texts it can answer with.
 * The arguments are taken once, left to right: file names gather in order, the first of --help and
 * --version settles the action, and an unknown option ends the reading at once.
 */
#include "flow/command_line.h"

#include "version.h"

const char* const help_text =
    "Usage: vellumtone [FILE]...\n"
    "Shows and prints the parameter sheets of Kawai K1 system-exclusive dump\n"
    "files. Without FILE it asks for a file's name; each FILE given is opened\n"
    "in turn, as if typed at that prompt.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "On every screen the bottom row names its keys and F1 lists them all; at\n"
    "the file prompt Tab completes a file's name.\n";

const char* const version_text = "vellumtone " VELLUMTONE_VERSION "\n";

const char* const usage_line = "Usage: vellumtone [--help] [--version] [FILE]...\n";

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--help") {
            // Only a still undecided action changes, so "--version --help" gives the version.
            if (line.action == CommandLine::Action::run) line.action = CommandLine::Action::help;
        } else if (options && argument == "--version") {
            if (line.action == CommandLine::Action::run) line.action = CommandLine::Action::version;
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            // This overrides a --help or --version seen earlier. Files gathered so far stay in the
            // result, so the action must be looked at before them.
            line.action = CommandLine::Action::usage_error;
            line.problem = "unknown option '" + argument + "'";
            return line;
        } else {
            line.files.push_back(argument);
        }
    }
    return line;
}
