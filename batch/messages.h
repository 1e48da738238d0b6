// The message lines of vellumtone-sheets on standard error.
#pragma once

#include <string>

// Writes a message line on standard error; a file name in it cannot act on
// the terminal there.
void print_error(const std::string& text);
