// Arbitrary bytes through the console's writing rules and the window stack.
// The first four bytes give the current window's rectangle; the rest is a
// program of operations: writes of texts, counted bytes and formatted names of
// any bytes, cursor moves, clears, windows opened and closed, centred lines,
// messages and edited lines read from keys that the input supplies.
//
// What must hold after every operation: the cursor stands inside the current
// window; a write changes no cell outside it; a formatted write shows exactly
// the text that the format gives; a window that does not open changes
// nothing; closing a window gives back the screen, the attribute and the
// cursor of before it; a line read is within its limit and holds only the
// characters it may.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/device.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/window.h"

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

// The input, read from the front; past its end every byte reads as 0.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool empty() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::vector<std::uint8_t> bytes(std::size_t count) {
        std::vector<std::uint8_t> out;
        for (std::size_t i = 0; i < count; ++i) out.push_back(byte());
        return out;
    }
};

Input* keys_from = nullptr;

// Keys come from the input; once it is used up, every key is Enter, so a
// line read always ends.
bool fuzz_key_waiting(bool) {
    return true;
}
KeyStroke fuzz_take_key() {
    if (keys_from == nullptr || keys_from->empty()) return KeyStroke{13, 0x1C};
    std::uint8_t character = keys_from->byte();
    std::uint8_t scan = character == 0 ? keys_from->byte() : 0;
    return KeyStroke{character, scan};
}
void fuzz_bell() {}
const ConsoleDevice fuzz_device = {fuzz_key_waiting, fuzz_take_key, fuzz_bell};

struct Console {
    ScreenCells cells;
    TextState state;
};

Console snapshot() {
    Console c{screen_cells, {}};
    con_get_state(&c.state);
    return c;
}

bool same_state(const TextState& a, const TextState& b) {
    return std::memcmp(&a, &b, sizeof(TextState)) == 0;
}

// Puts the screen and the console back as they were at the snapshot.
void restore(const Console& c) {
    screen_cells = c.cells;
    con_set_window(c.state.left, c.state.top, c.state.right, c.state.bottom);
    con_set_attribute(c.state.attribute);
    con_goto(c.state.cursor_column, c.state.cursor_row);
}

void check_cursor_inside() {
    TextState s{};
    con_get_state(&s);
    check(s.left >= 1 && s.left <= s.right && s.right <= screen_columns && s.top >= 1 &&
              s.top <= s.bottom && s.bottom <= screen_rows,
          "the current window is not on the screen");
    check(s.cursor_column >= 1 && s.cursor_column <= s.right - s.left + 1 && s.cursor_row >= 1 &&
              s.cursor_row <= s.bottom - s.top + 1,
          "the cursor left the current window");
}

// No cell outside the window of `before` changed.
void check_outside_unchanged(const Console& before) {
    const TextState& w = before.state;
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) {
            if (column >= w.left && column <= w.right && row >= w.top && row <= w.bottom) continue;
            std::size_t at = cell_offset(column, row);
            check(screen_cells[at] == before.cells[at] &&
                      screen_cells[at + 1] == before.cells[at + 1],
                  "a write changed a cell outside the current window");
        }
}

// A formatted write must leave the screen and cursor exactly as writing the
// formatted bytes does.
template <typename... Values>
void formatted_against_bytes(const char* format, Values... values) {
    const Console before = snapshot();
    char expected[512];
    const int length = std::snprintf(expected, sizeof expected, format, values...);
    check(length >= 0 && static_cast<std::size_t>(length) < sizeof expected, "test format");
    con_write_formatted(format, values...);
    const Console formatted = snapshot();
    check_outside_unchanged(before);
    restore(before);
    con_write_bytes(expected, static_cast<std::size_t>(length));
    const Console plain = snapshot();
    check(formatted.cells == plain.cells, "a formatted write shows other cells than its text");
    check(same_state(formatted.state, plain.state),
          "a formatted write leaves another cursor than its text");
}

// A ten-byte name of any bytes, zero-terminated as the grid copies it.
std::string name_of(Input& in) {
    std::vector<std::uint8_t> raw = in.bytes(10);
    std::string name(reinterpret_cast<const char*>(raw.data()), raw.size());
    return std::string(name.c_str());  // cut at a zero byte
}

// A zero-terminated text of up to 255 bytes.
std::string text_of(Input& in) {
    std::vector<std::uint8_t> raw = in.bytes(in.byte());
    std::string text(reinterpret_cast<const char*>(raw.data()), raw.size());
    return std::string(text.c_str());
}

// A coordinate from -2 to 82, so that off-screen and reversed rectangles come up.
int coordinate(Input& in) {
    return static_cast<int>(in.byte() % 85) - 2;
}

struct OpenWindow {
    TextWindow* handle;
    Console before;
    bool stack_was_empty;
};

bool opens(int left, int top, int right, int bottom, int style) {
    if (!(1 <= left && left <= right && right <= screen_columns)) return false;
    if (!(1 <= top && top <= bottom && bottom <= screen_rows)) return false;
    if (style != 0 && (bottom - 2 < top || right - 2 < left)) return false;
    return true;
}

void open_one(Input& in, std::vector<OpenWindow>& windows) {
    const int left = coordinate(in), top = coordinate(in), right = coordinate(in),
              bottom = coordinate(in);
    const std::uint8_t clear = in.byte() % 3;
    const std::uint8_t attribute = in.byte();
    const std::uint8_t style = in.byte() % 7;
    const std::uint8_t frame_attribute = in.byte();
    const Console before = snapshot();
    const bool stack_was_empty = window_stack_top == nullptr;
    TextWindow* handle =
        open_window(static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                    static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom), clear,
                    attribute, style, frame_attribute);
    if (!opens(left, top, right, bottom, style)) {
        check(handle == nullptr, "a window opened that may not");
        const Console after = snapshot();
        check(after.cells == before.cells && same_state(after.state, before.state),
              "a window that did not open changed the console");
        return;
    }
    check(handle != nullptr, "a window did not open");
    check(window_stack_top == handle, "the new window is not on top");
    TextState s{};
    con_get_state(&s);
    const int inset = style != 0 ? 1 : 0;
    check(s.left == left + inset && s.top == top + inset && s.right == right - inset &&
              s.bottom == bottom - inset,
          "the current window is not the new window's text area");
    check(s.cursor_column == 1 && s.cursor_row == 1, "the cursor is not at 1,1 of a new window");
    check(s.attribute == attribute, "the new window's attribute is not in force");
    if (clear == 1)
        for (int row = s.top; row <= s.bottom; ++row)
            for (int column = s.left; column <= s.right; ++column) {
                std::size_t at = cell_offset(column, row);
                check(screen_cells[at] == ' ' && screen_cells[at + 1] == attribute,
                      "a cleared window is not blank in its attribute");
            }
    windows.push_back({handle, before, stack_was_empty});
}

// Closes windows[index] and all above it, and checks that what it covered is back.
void close_one(std::vector<OpenWindow>& windows, std::size_t index) {
    const OpenWindow w = windows[index];
    close_window(w.handle);
    windows.resize(index);
    const Console after = snapshot();
    check(after.cells == w.before.cells, "closing a window did not give back the screen");
    check(after.state.attribute == w.before.state.attribute,
          "closing a window did not give back the attribute");
    check(after.state.cursor_column == w.before.state.cursor_column &&
              after.state.cursor_row == w.before.state.cursor_row,
          "closing a window did not give back the cursor");
    // With windows left below, the current window is again the one in force
    // before; an emptied stack leaves the whole screen current.
    if (!w.stack_was_empty)
        check(after.state.left == w.before.state.left && after.state.top == w.before.state.top &&
                  after.state.right == w.before.state.right &&
                  after.state.bottom == w.before.state.bottom,
              "closing a window did not give back the current window");
}

void read_one_line(Input& in) {
    const auto maximum = static_cast<std::int8_t>(in.byte());
    // Exactly the room the maximum asks for, so that a write past it is caught.
    std::vector<char> buffer(static_cast<std::size_t>(maximum > 0 ? maximum : 0) + 3);
    buffer[0] = static_cast<char>(maximum);
    const int start_row = con_cursor_row();
    keys_from = &in;
    char* text = read_line(buffer.data());
    keys_from = nullptr;
    check(text == buffer.data() + 2, "read_line does not return the text of the buffer");
    const std::size_t count = static_cast<std::uint8_t>(buffer[1]);
    check(static_cast<int>(count) <= (maximum > 0 ? maximum : 0), "a line longer than its limit");
    check(std::strlen(text) == count, "the count of a line does not match its text");
    for (std::size_t i = 0; i < count; ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        check(c >= 32 && c <= 127, "a line holds a character that may not be typed");
    }
    check(con_cursor_column() == 1 && con_cursor_row() == start_row,
          "after a line the cursor is not at column 1 of the row it began on");
}

constexpr std::size_t most_windows = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    con_reset();
    con_attach_device(&fuzz_device);
    {
        const int left = 1 + in.byte() % 80;
        const int right = left + in.byte() % (81 - left);
        const int top = 1 + in.byte() % 25;
        const int bottom = top + in.byte() % (26 - top);
        con_set_window(left, top, right, bottom);
    }
    std::vector<OpenWindow> windows;

    for (int steps = 0; !in.empty() && steps < 400; ++steps) {
        const Console before = snapshot();
        bool writes = true;  // the operation writes only inside the current window
        switch (in.byte() % 16) {
            case 0:
                con_write(text_of(in).c_str());
                break;
            case 1: {
                std::vector<std::uint8_t> raw = in.bytes(in.byte());
                con_write_bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
                break;
            }
            case 2:
                formatted_against_bytes("%14s", name_of(in).c_str());
                break;
            case 3:
                formatted_against_bytes("%10s", name_of(in).c_str());
                break;
            case 4: {
                const int a = in.byte(), b = in.byte(), c = in.byte();
                formatted_against_bytes("%c%c%c", a, b, c);
                break;
            }
            case 5: {
                const int high = in.byte();
                const auto value = static_cast<std::int16_t>(high << 8 | in.byte());
                formatted_against_bytes("%5d", static_cast<int>(value));
                break;
            }
            case 6: {
                const int column = coordinate(in), row = coordinate(in);
                con_goto(column, row);
                const int width = before.state.right - before.state.left + 1;
                const int height = before.state.bottom - before.state.top + 1;
                const bool inside = column >= 1 && column <= width && row >= 1 && row <= height;
                check(con_cursor_column() == (inside ? column : before.state.cursor_column) &&
                          con_cursor_row() == (inside ? row : before.state.cursor_row),
                      "con_goto did not go, or went outside the window");
                break;
            }
            case 7:
                con_clear();
                break;
            case 8:
                con_set_attribute(in.byte());
                break;
            case 9: {
                const std::string text = text_of(in);
                center_line(text.c_str(),
                            static_cast<std::int16_t>(static_cast<std::int8_t>(in.byte())));
                break;
            }
            case 10:
            case 11:
                writes = false;
                if (windows.size() < most_windows) open_one(in, windows);
                break;
            case 12:
                writes = false;
                if (!windows.empty()) close_one(windows, in.byte() % windows.size());
                break;
            case 13: {
                // A handle not on the stack, or none, closes nothing.
                writes = false;
                close_window(nullptr);
                const Console after = snapshot();
                check(after.cells == before.cells && same_state(after.state, before.state),
                      "closing no window changed the console");
                break;
            }
            case 14: {
                writes = false;
                const std::string text = text_of(in);
                keys_from = &in;
                show_message(text.c_str());
                keys_from = nullptr;
                const Console after = snapshot();
                check(after.cells == before.cells, "a message did not give back the screen");
                check(after.state.attribute == before.state.attribute,
                      "a message did not give back the attribute");
                break;
            }
            case 15:
                read_one_line(in);
                break;
        }
        if (writes) check_outside_unchanged(before);
        check_cursor_inside();
    }

    if (!windows.empty()) close_one(windows, 0);
    check(window_stack_top == nullptr, "a window was left open");
    con_attach_device(nullptr);
    return 0;
}
