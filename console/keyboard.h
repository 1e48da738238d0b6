// Key reading beside con_read_key: read_key folds every key into one code, and
// edit_line edits a line of text, such as a file's name, in a field of the
// current window.
#pragma once

#include <cstdint>
#include <string>

#include "console/pc_keys.h"

// Codes of read_key: a key's character code, or its scan code + 0x80.
constexpr std::int16_t key_enter = 13;
constexpr std::int16_t key_esc = 27;
constexpr std::int16_t key_space = 32;
constexpr std::int16_t key_digit_1 = 0x31;
constexpr std::int16_t key_digit_2 = 0x32;
constexpr std::int16_t key_ctrl_a = 1;
constexpr std::int16_t key_star = '*';
constexpr std::int16_t key_f1 = 0x80 + scan_f1;
constexpr std::int16_t key_f10 = 0x80 + scan_f10;
constexpr std::int16_t key_up = 0x80 + scan_up;
constexpr std::int16_t key_left = 0x80 + scan_left;
constexpr std::int16_t key_right = 0x80 + scan_right;
constexpr std::int16_t key_down = 0x80 + scan_down;

// The most characters a file's name may have where the user types it.
constexpr int line_limit = 79;

// Waits for a key and returns its character code, or its scan code + 0x80 for
// a key without one; never 0.
std::int16_t read_key();

// How a line edited with edit_line was left.
enum class LineExit : std::uint8_t { enter, up, f2 };

// What edit_line does beyond editing, for the caller to choose.
struct LineKeys {
    // Up leaves the line (a field of a form, which goes back a field).
    bool up_leaves = false;
    // Tab: completes `before`, the text before the cursor (UTF-8), in place;
    // `again` when the key before was Tab too. Returns whether it changed it.
    bool (*complete)(std::string& before, bool again) = nullptr;
    // F1: shows the help of the screen.
    void (*help)() = nullptr;
    // F2 leaves the line (the file prompt's receive from the instrument).
    bool f2_leaves = false;
};

// Edits `text` (UTF-8, kept as typed) like a shell's line, from the cursor's
// column to the right edge of the current window on the cursor's row: the
// text scrolls sideways within that field and the cursor stands where the
// next character goes. At most `limit` characters (not bytes); what was in
// `text` is there to be mended, the cursor after it. Keys: the characters
// themselves; Left, Right, Home, End, Backspace, Delete; Ctrl-A and Ctrl-E to
// the start and the end, Ctrl-K and Ctrl-U delete to the end and to the
// start, Ctrl-W the word (or the part of a path) before the cursor; Esc
// clears the line; Tab, Up, F1 and F2 as `keys` says. A key without a character
// never types one. Ends with Enter (or Up) and leaves `text` as edited.
LineExit edit_line(std::string& text, int limit, const LineKeys& keys);
