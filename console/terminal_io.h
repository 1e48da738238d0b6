// The terminal's two ends as the backend uses them: the program reads the
// terminal on standard input and draws on standard output.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

constexpr int terminal_input_fd = 0;
constexpr int terminal_output_fd = 1;

// Writes all of `bytes` to the terminal; a write that fails gives up. Bytes
// held for the next write go out first, in the same write.
void terminal_write(const std::string& bytes);
// Holds `bytes` back to go out with the next terminal_write, in one write
// with it: the bytes that take the screen at the start go out with the
// first frame. terminal_flush writes what is held at once.
void terminal_write_with_next(const std::string& bytes);
void terminal_flush();

// Writes `length` bytes to `fd` through `write_some` (write(2), or a stand-in
// for it), which may take only part of them, as a write to a terminal
// interrupted by a signal does: the rest is written again until all is
// taken. Stops where a write fails or takes nothing; returns whether all
// was written.
bool terminal_write_all(int fd, const char* bytes, std::size_t length,
                        ssize_t (*write_some)(int fd, const void* bytes, std::size_t length));
