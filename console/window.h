// A stack of overlapping rectangular text windows. Each window saves the cells
// it covers and the text state before it; closing a window puts back the
// screen, the attribute, the current window and the cursor of before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"

struct TextWindow {
    TextWindow* below;         // the window that was on top when this one opened
    TextState state;           // outer rectangle; attribute and cursor from before it
    std::uint8_t frame_style;  // 0 for no frame, else the style it was drawn in
    std::uint8_t* cells;       // the screen cells under the outer rectangle
};

// The window on top of the stack (the last opened and not yet closed), null
// when none is open. Tests and the window code read the stack through it.
extern TextWindow* window_stack_top;
// The same for the layers above the console, which only look at it.
const TextWindow* top_window();

// Opens a window; null when the rectangle is off the 80x25 screen or reversed,
// when a framed window is smaller than 3x3, or when memory runs out. The
// window is cleared only when `clear` is exactly 1.
TextWindow* open_window(std::int16_t left, std::int16_t top, std::int16_t right,
                        std::int16_t bottom, std::uint8_t clear, std::uint16_t text_attribute,
                        std::uint8_t frame_style, std::uint16_t frame_attribute);
// Closes the window and every window above it, top first. A handle not on the
// stack (or null) does nothing.
void close_window(TextWindow* handle);
// 1 when `handle` is `start` or a window below it, else 0.
int find_window(const TextWindow* handle, const TextWindow* start);
// Writes the text centred on the row `row_offset` rows below the cursor's row,
// in the top window.
void center_line(const char* text, std::int16_t row_offset);

// The message bar: screen rows 23 to 25 across the whole screen, framed with
// a double line, bright white on red; its text stands centred on row 24.
// Opens it, cleared, as the top window.
TextWindow* open_message_bar();
// The most characters of a message that the bar shows: its row has 78
// cells, but a text that reached the last one would wrap the cursor and
// scroll the one-row text area blank.
constexpr std::size_t message_bar_width = 77;
// Pops up a one-line message in the message bar and waits for any key.
// The text is in the screen's character codes; one longer than the bar is
// shown cut, with "..." at its end, and kept whole for messages_cut_short.
void show_message(const char* text);
// The whole texts, in UTF-8, of every message shown cut so far, each once,
// in the order first shown: the program tells them on standard error once
// the terminal is given back.
const std::vector<std::string>& messages_cut_short();
// The message bar's words while a stream keeps the program waiting for `what`
// ("the print device COM1"; empty: "the output"), a long name cut so that
// "Esc cancels" still shows in the bar's width.
std::string waiting_bar_text(const char* what);
// Shows, and takes down, the message bar that says what the program waits
// for: the terminal's stream waiter calls these (terminal_set_wait_notice).
void show_waiting_bar(const char* what);
void hide_waiting_bar();
// The code page 437 characters of one frame style.
struct FrameGlyphs {
    std::uint8_t top_left, top, top_right, side, bottom_left, bottom, bottom_right;
};
// The characters frame style `style` is drawn with; a style other than 1 to 5
// is drawn as the single line of style 1.
const FrameGlyphs& frame_glyphs(std::uint8_t style);
// Draws a frame straight into the cell store (screen coordinates).
void draw_frame(int left, int top, int right, int bottom, std::uint8_t style,
                std::uint16_t attribute);
