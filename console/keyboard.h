// Key reading beside con_read_key: read_key folds every key into one code, and
// read_line reads an edited line of text with echo into a counted buffer.
#pragma once

#include <cstdint>

// Codes of read_key: a key's character code, or its scan code + 0x80.
constexpr std::int16_t key_enter = 13;
constexpr std::int16_t key_esc = 27;
constexpr std::int16_t key_space = 32;
constexpr std::int16_t key_digit_1 = 0x31;
constexpr std::int16_t key_digit_2 = 0x32;
constexpr std::int16_t key_f10 = 0xC4;
constexpr std::int16_t key_up = 0xC8;
constexpr std::int16_t key_left = 0xCB;
constexpr std::int16_t key_right = 0xCD;
constexpr std::int16_t key_down = 0xD0;

// Line buffer: byte 0 the maximum (signed), byte 1 the count typed, the
// zero-terminated text from byte 2. Callers use a maximum of 79.
constexpr int line_limit = 79;
constexpr int line_buffer_size = line_limit + 3;

// Waits for a key and returns its character code, or its scan code + 0x80 for
// a key without one; never 0.
std::int16_t read_key();
// Reads a line with echo and Backspace editing until Enter; returns the text
// (byte 2 of the buffer).
char* read_line(char* buffer);
