// The window stack. Each open window holds the screen cells under its outer
// rectangle and the attribute and cursor of before it; windows come off the
// stack top first, each one putting back what it covered, so the screen, the
// attribute, the current window and the cursor return to what they were
// before the named window was opened.

#include "console/window.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "console/cp437.h"
#include "console/screen.h"
#include "console/utf8.h"

TextWindow* window_stack_top = nullptr;

const TextWindow* top_window() {
    return window_stack_top;
}

namespace {

constexpr std::array<FrameGlyphs, 5> frame_styles = {{
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9},  // 1: single line
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xCD, 0xBC},  // 2: double line
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xCD, 0xBE},  // 3: double top and bottom, single sides
    {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xC4, 0xBD},  // 4: single top and bottom, double sides
    {0xC2, 0xC4, 0xC2, 0xB3, 0xC0, 0xC4, 0xD9},  // 5: single line, top corners as T-pieces
}};

// The current window that a window on the stack gives: the inside of its
// frame, or its outer rectangle when it has none.
void set_text_area(const TextWindow* window) {
    const TextState& s = window->state;
    if (window->frame_style != 0)
        con_set_window(s.left + 1, s.top + 1, s.right - 1, s.bottom - 1);
    else
        con_set_window(s.left, s.top, s.right, s.bottom);
}

}  // namespace

TextWindow* open_window(std::int16_t left, std::int16_t top, std::int16_t right,
                        std::int16_t bottom, std::uint8_t clear, std::uint16_t text_attribute,
                        std::uint8_t frame_style, std::uint16_t frame_attribute) {
    if (!(1 <= left && left <= right && right <= screen_columns)) return nullptr;
    if (!(1 <= top && top <= bottom && bottom <= screen_rows)) return nullptr;
    if (frame_style != 0 && (bottom - 2 < top || right - 2 < left)) return nullptr;

    std::size_t cell_bytes =
        static_cast<std::size_t>(bottom - top + 1) * static_cast<std::size_t>(right - left + 1) * 2;
    auto* cells = new (std::nothrow) std::uint8_t[cell_bytes];
    if (cells == nullptr) return nullptr;
    auto* window = new (std::nothrow) TextWindow{};
    if (window == nullptr) {
        delete[] cells;
        return nullptr;
    }

    con_save_cells(left, top, right, bottom, cells);
    TextState before{};
    con_get_state(&before);
    con_set_window(left, top, right, bottom);
    con_set_attribute(text_attribute & 0xFF);
    if (clear == 1) con_clear();

    con_get_state(&window->state);
    window->state.attribute = before.attribute;
    window->state.cursor_column = before.cursor_column;
    window->state.cursor_row = before.cursor_row;
    window->frame_style = frame_style;

    if (frame_style != 0) {
        draw_frame(left, top, right, bottom, frame_style, frame_attribute);
        con_set_window(left + 1, top + 1, right - 1, bottom - 1);
    }
    con_goto(1, 1);

    window->cells = cells;
    window->below = window_stack_top;
    window_stack_top = window;
    return window;
}

void close_window(TextWindow* handle) {
    if (find_window(handle, window_stack_top) == 0) return;

    TextWindow* below = nullptr;
    int column = 1;
    int row = 1;
    for (TextWindow* window = window_stack_top;; window = below) {
        assert(window != nullptr);
        below = window->below;
        const TextState& s = window->state;
        con_restore_cells(s.left, s.top, s.right, s.bottom, window->cells);
        delete[] window->cells;
        con_set_attribute(s.attribute);
        column = s.cursor_column;
        row = s.cursor_row;
        bool last = window == handle;
        delete window;
        if (last) break;
    }

    window_stack_top = below;
    // With the stack empty, the whole screen becomes the current window again:
    // the window that was current before the first window opened.
    if (below != nullptr)
        set_text_area(below);
    else
        con_set_window(1, 1, screen_columns, screen_rows);
    con_goto(column, row);
}

int find_window(const TextWindow* handle, const TextWindow* start) {
    if (handle == nullptr) return 0;
    for (const TextWindow* window = start; window != nullptr; window = window->below)
        if (window == handle) return 1;
    return 0;
}

// Centres the text on the text area of the top window, `row_offset` rows
// below the cursor's row. A text wider than the area, or a row outside it,
// writes nothing: the text is never written anywhere but where it was asked.
void center_line(const char* text, std::int16_t row_offset) {
    const TextWindow* top = window_stack_top;
    if (top == nullptr) return;
    int width = top->state.right - top->state.left + 1;
    int height = top->state.bottom - top->state.top + 1;
    if (top->frame_style != 0) {
        width -= 2;
        height -= 2;
    }
    int length = static_cast<int>(std::strlen(text));
    if (length > width) return;
    int row = con_cursor_row() + row_offset;
    if (row < 1 || row > height) return;
    int column = (width - length) / 2 + 1;
    con_goto(column, row);
    con_write(text);
}

TextWindow* open_message_bar() {
    constexpr std::uint16_t text_attribute = 0x4F;   // bright white on red
    constexpr std::uint16_t frame_attribute = 0x40;  // black on red
    constexpr std::uint8_t double_frame = 2;
    return open_window(1, screen_rows - 2, screen_columns, screen_rows, 1, text_attribute,
                       double_frame, frame_attribute);
}

namespace {

// The whole texts of the messages cut to fit the bar, in UTF-8, each once.
constinit std::vector<std::string> cut_messages;

// The text of a message as the bar shows it: whole when it fits, else its
// start and "..." (a message begins with what failed; names and reasons,
// which may be long, come after). A message whose text was cut is kept
// whole, to be told when the program has ended.
std::string fitted_message(const char* text) {
    std::string shown = text;
    if (shown.size() <= message_bar_width) return shown;
    std::string whole;
    for (const char code : shown) {
        const auto byte = static_cast<std::uint8_t>(code);
        if (byte >= 0x20 && byte < 0x7F)
            whole += code;
        else
            utf8_append(whole, cp437_to_unicode(byte));
    }
    if (std::find(cut_messages.begin(), cut_messages.end(), whole) == cut_messages.end())
        cut_messages.push_back(whole);
    shown.resize(message_bar_width - 3);
    return shown + "...";
}

}  // namespace

const std::vector<std::string>& messages_cut_short() {
    return cut_messages;
}

void show_message(const char* text) {
    const std::string shown = fitted_message(text);
    TextWindow* message = open_message_bar();
    center_line(shown.c_str(), 0);
    con_read_key();
    close_window(message);
}

std::string waiting_bar_text(const char* what) {
    constexpr std::size_t room = message_bar_width;
    std::string text =
        std::string("Waiting for ") + (what[0] != '\0' ? what : "the output") + "; Esc cancels";
    if (text.size() > room) {
        const std::string end = "...; Esc cancels";
        text = text.substr(0, room - end.size()) + end;
    }
    return text;
}

namespace {
TextWindow* waiting_bar = nullptr;
}  // namespace

void show_waiting_bar(const char* what) {
    waiting_bar = open_message_bar();
    center_line(waiting_bar_text(what).c_str(), 0);
}

void hide_waiting_bar() {
    close_window(waiting_bar);
    waiting_bar = nullptr;
}

const FrameGlyphs& frame_glyphs(std::uint8_t style) {
    return frame_styles[(style >= 1 && style <= 5) ? style - 1 : 0];
}

// A frame cell off the screen is dropped, as the store drops it.
void draw_frame(int left, int top, int right, int bottom, std::uint8_t style,
                std::uint16_t attribute) {
    const FrameGlyphs& g = frame_glyphs(style);
    const auto a = static_cast<std::uint8_t>(attribute & 0xFF);
    auto put = [a](int column, int row, std::uint8_t character) {
        screen_put(column, row, {character, a});
    };
    put(left, top, g.top_left);
    for (int column = left + 1; column < right; ++column) put(column, top, g.top);
    put(right, top, g.top_right);
    for (int row = top + 1; row < bottom; ++row) {
        put(left, row, g.side);
        put(right, row, g.side);
    }
    put(left, bottom, g.bottom_left);
    for (int column = left + 1; column < right; ++column) put(column, bottom, g.bottom);
    put(right, bottom, g.bottom_right);
}
