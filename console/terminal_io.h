// The terminal's two ends as the backend uses them: the program reads the
// terminal on standard input and draws on standard output.
#pragma once

#include <string>

constexpr int terminal_input_fd = 0;
constexpr int terminal_output_fd = 1;

// Writes all of `bytes` to the terminal; a write that fails gives up.
void terminal_write(const std::string& bytes);
