/*
 * Builds a message line for standard error, treating the text by destination.
 */
#include "batch/messages.h"

#include <unistd.h>

#include <cstdio>

#include "console/safe_text.h"

void print_error(const std::string& text) {
    std::string line;
    // A pipe or file skips the terminal form.
    if (::isatty(STDERR_FILENO) == 1)
        append_name_for_terminal(line, text);
    else
        line = text;
    line += '\n';
    std::fputs(line.c_str(), stderr);
}
