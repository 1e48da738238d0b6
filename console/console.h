// Console services over the emulated text screen: one current window in screen
// coordinates, a cursor relative to it, a current attribute, and the PC's
// writing rules (carriage return, line feed, backspace, bell, wrap from the
// last column, scroll of the window with the new row in the current attribute).
#pragma once

#include <cstddef>
#include <cstdint>

// The console's text state, eleven unsigned bytes in this order.
struct TextState {
    std::uint8_t left;
    std::uint8_t top;
    std::uint8_t right;
    std::uint8_t bottom;
    std::uint8_t attribute;
    std::uint8_t normal_attribute;
    std::uint8_t mode;
    std::uint8_t screen_height;
    std::uint8_t screen_width;
    std::uint8_t cursor_column;  // in the window, from 1
    std::uint8_t cursor_row;     // in the window, from 1
};
static_assert(sizeof(TextState) == 11);

constexpr int text_mode_colour80 = 3;

// Makes the rectangle (screen coordinates) the current window; one off the
// screen or reversed is ignored.
void con_set_window(int left, int top, int right, int bottom);
// Places the cursor in the current window; a place outside it is ignored.
void con_goto(int column, int row);
int con_cursor_column();
int con_cursor_row();
// Attribute of all later writing, clearing and scrolling.
void con_set_attribute(int attribute);
// Blanks the current window in the current attribute; cursor to 1,1.
void con_clear();
// Writes a zero-terminated text at the cursor.
void con_write(const char* text);
// Writes `count` bytes at the cursor, a zero byte showing as its glyph.
void con_write_bytes(const char* bytes, std::size_t count);
// Formats (conversions d, s and c with an optional minimum width), then writes
// like con_write_bytes.
void con_write_formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Copies a rectangle in screen coordinates to `buffer`: rows top to bottom,
// cells left to right, character then attribute.
void con_save_cells(int left, int top, int right, int bottom, std::uint8_t* buffer);
void con_restore_cells(int left, int top, int right, int bottom, const std::uint8_t* buffer);
void con_get_state(TextState* state);
// Selects a text mode (3: 80x25 colour); clears the screen in the normal
// attribute and makes the whole screen the current window.
void con_set_mode(int mode);
// Waits for a key without echo: its character code, or 0 for a key without
// one, whose scan code the next call returns.
int con_read_key();
// The scan code that con_read_key still owes for the last key it answered
// with 0, or -1 when it owes none.
int con_pending_scan();
// Forgets that scan code: the rest of a key that has already been answered,
// never to be read as a key of its own.
void con_drop_pending_scan();

// Takes the keys typed so far, without waiting; true when Esc is among them.
// The others are dropped: meant for a screen that a notice hides.
bool con_escape_typed();
// Shows the screen as it now is, without waiting for a key.
void con_show();

// Puts the console in its power-on state: blank screen in attribute 0x07,
// whole-screen window, cursor at 1,1, mode 3. Used at start and by tests.
void con_reset();
