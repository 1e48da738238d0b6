// The interactive program's command line: the dump files to open in turn,
// or --help or --version, which are answered on standard output without
// the screen being touched.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
    enum class Action : unsigned char { run, help, version, usage_error };
    Action action = Action::run;
    std::vector<std::string> files;  // for run: the dump files, in order
    std::string problem;             // for usage_error: what was wrong
};

// Reads the arguments after the program's name. "--" ends the options, so
// that a file whose name starts with "-" can be named; "-" alone is a file.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// The texts the program answers with.
extern const char* const help_text;     // --help, to standard output
extern const char* const version_text;  // --version, to standard output
extern const char* const usage_line;    // after a usage error, to standard error
