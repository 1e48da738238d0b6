// Arbitrary bytes through the console's writing rules and the window stack.
// The first four bytes give the current window's rectangle; the rest is a
// program of operations: writes of texts, counted bytes and formatted names of
// any bytes, cursor moves, clears, windows opened and closed, centred lines,
// messages, and lines edited with edit_line from keys, completions and help
// that the input supplies.
//
// What must hold after every operation: the cursor stands inside the current
// window; a write changes no cell outside it; a formatted write shows exactly
// the text that the format gives; a window that does not open changes
// nothing; closing a window gives back the screen, the attribute and the
// cursor of before it. An edited line keeps to its limit of characters, is
// UTF-8 when all it was made of was, comes back byte for byte when given
// within its limit and no key was typed, and ends with Up only where Up may
// leave; the editor changes no cell but those of its field, shows there a
// part of the text in the current attribute, and leaves the window, the
// attribute and the cursor's row as they were, the cursor inside the field.
#include <algorithm>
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
#include "console/utf8.h"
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
// How many keys the input may still give; once none, or once the input is
// used up, every key is Enter, so that a read always ends. Negative: no count.
int keys_left = -1;
// Where the keys taken are written down, when anywhere.
std::vector<KeyStroke>* keys_taken = nullptr;

// A character typed on the terminal: any Unicode scalar value, given by three
// bytes, with the PC's code for it as the terminal gives it.
KeyStroke typed_key(Input& in) {
    const std::uint32_t b1 = in.byte(), b2 = in.byte(), b3 = in.byte();
    auto c = static_cast<char32_t>((b1 << 16 | b2 << 8 | b3) % 0x110000);
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    return KeyStroke{glyph_code(c), 0, c};
}

bool fuzz_key_waiting(bool) {
    return true;
}
// A key from the input: a character code; 0 and then a scan code for a key
// without a character; 0xFF and then a typed character.
KeyStroke next_key() {
    if (keys_from == nullptr || keys_from->empty() || keys_left == 0) return KeyStroke{13, 0x1C};
    if (keys_left > 0) --keys_left;
    const std::uint8_t character = keys_from->byte();
    if (character == 0xFF) return typed_key(*keys_from);
    const std::uint8_t scan = character == 0 ? keys_from->byte() : 0;
    return KeyStroke{character, scan};
}
KeyStroke fuzz_take_key() {
    const KeyStroke key = next_key();
    if (keys_taken != nullptr) keys_taken->push_back(key);
    return key;
}
void fuzz_bell() {}
const ConsoleDevice fuzz_device = {fuzz_key_waiting, fuzz_take_key, fuzz_bell, nullptr};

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

// Whether `bytes` is UTF-8: shortest forms only, no surrogates, nothing past
// U+10FFFF.
bool valid_utf8(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        std::size_t length = 1;
        std::uint32_t c = lead;
        std::uint32_t smallest = 0;
        if (lead >= 0x80) {
            if (lead >= 0xC2 && lead <= 0xDF) {
                length = 2, c = lead & 0x1F, smallest = 0x80;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                length = 3, c = lead & 0x0F, smallest = 0x800;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                length = 4, c = lead & 0x07, smallest = 0x10000;
            } else {
                return false;
            }
        }
        if (at + length > bytes.size()) return false;
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + i]);
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3F);
        }
        if (c < smallest || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
        at += length;
    }
    return true;
}

// What the completer of a line being edited takes its bytes from.
Input* line_from = nullptr;
// Whether every text the completer gave was UTF-8.
bool completions_valid = true;

// Tab: keeps the text or gives up to 15 bytes of any kind after it, or in
// its place, as a folder's names may be.
bool fuzz_complete(std::string& before, bool) {
    const std::uint8_t how = line_from->byte() % 3;
    if (how == 0) return false;
    if (how == 2) before.clear();
    const std::vector<std::uint8_t> raw = line_from->bytes(line_from->byte() % 16);
    before.append(reinterpret_cast<const char*>(raw.data()), raw.size());
    if (!valid_utf8(before)) completions_valid = false;
    return true;
}

// F1: a help window that waits for a key, as the program's does.
void fuzz_help() {
    std::vector<KeyStroke>* const line_keys = keys_taken;
    keys_taken = nullptr;  // the key that closes the help is not the line's
    TextWindow* help = open_window(20, 5, 60, 15, 1, 0x70, 1, 0x7F);
    check(help != nullptr, "the help window did not open");
    con_write("Keys of the field");
    if (con_read_key() == 0) con_drop_pending_scan();
    close_window(help);
    keys_taken = line_keys;
}

// A line edited from the cursor: the limit (some of them zero or less), what
// the line may do, the text it starts with (any bytes), the count of keys,
// then the keys; Tab's completions and the key that closes F1's help come
// from the input as they are asked for.
void edit_one_line(Input& in) {
    const int limit = static_cast<int>(in.byte() % 100) - 4;
    const std::uint8_t flags = in.byte();
    LineKeys line_keys;
    line_keys.up_leaves = (flags & 1) != 0;
    if ((flags & 2) != 0) line_keys.complete = fuzz_complete;
    // Help is asked for inside a window, as the program's prompt and dialog
    // are: closing the last window makes the whole screen current.
    if ((flags & 4) != 0 && window_stack_top != nullptr) line_keys.help = fuzz_help;
    const std::vector<std::uint8_t> raw = in.bytes(in.byte() % 128);
    const std::string start(reinterpret_cast<const char*>(raw.data()), raw.size());
    const int key_count = in.byte();

    const Console before = snapshot();
    const TextState& w = before.state;
    const int field_column = w.cursor_column;
    const int width = w.right - w.left + 1 - field_column + 1;
    const int field_left = w.left + field_column - 1;
    const int field_row = w.top + w.cursor_row - 1;

    std::string text = start;
    keys_from = &in;
    keys_left = key_count;
    line_from = &in;
    completions_valid = true;
    std::vector<KeyStroke> strokes;
    keys_taken = &strokes;
    const LineExit exit = edit_line(text, limit, line_keys);
    keys_from = nullptr;
    keys_left = -1;
    line_from = nullptr;
    keys_taken = nullptr;

    check(exit == LineExit::enter || (exit == LineExit::up && line_keys.up_leaves),
          "a line ended with Up where Up may not leave it");
    const std::u32string characters = utf8_decode(text);
    check(characters.size() <= static_cast<std::size_t>(std::max(0, limit)),
          "a line longer than its limit");
    const bool all_valid = valid_utf8(start) && completions_valid;
    if (all_valid) check(valid_utf8(text), "a line of UTF-8 and typed characters is not UTF-8");
    if (key_count == 0 && utf8_decode(start).size() <= static_cast<std::size_t>(std::max(0, limit)))
        check(text == start, "a line given and not edited did not come back byte for byte");

    const Console after = snapshot();
    check(after.state.left == w.left && after.state.top == w.top && after.state.right == w.right &&
              after.state.bottom == w.bottom && after.state.attribute == w.attribute,
          "editing a line changed the window or the attribute");
    check(after.state.cursor_row == w.cursor_row, "the cursor left the field's row");
    check(after.state.cursor_column >= field_column &&
              after.state.cursor_column <= field_column + width - 1,
          "the cursor left the field");
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) {
            if (row == field_row && column >= field_left && column < field_left + width) continue;
            const std::size_t at = cell_offset(column, row);
            check(
                after.cells[at] == before.cells[at] && after.cells[at + 1] == before.cells[at + 1],
                "editing a line changed a cell outside its field");
        }
    for (int i = 0; i < width; ++i)
        check(after.cells[cell_offset(field_left + i, field_row) + 1] == w.attribute,
              "the field is not in the current attribute");

    // The field shows the characters from some offset on, blanks past the
    // end, and is never left blank at its end while text is hidden before it;
    // the cursor stands at most one past the last character. Where the line
    // came from bytes that are not UTF-8, two of them can join in the text
    // given back, so that it no longer matches what was shown.
    if (!all_valid) return;
    const std::size_t size = characters.size();
    const auto room = static_cast<std::size_t>(width - 1);
    const auto cursor_in_field = static_cast<std::size_t>(after.state.cursor_column - field_column);
    bool shown = false;
    for (std::size_t offset = 0; !shown && offset <= (size > room ? size - room : 0); ++offset) {
        if (offset + cursor_in_field > size) break;
        bool same = true;
        for (int i = 0; same && i < width; ++i) {
            const std::size_t index = offset + static_cast<std::size_t>(i);
            const std::uint8_t expected = index < size ? glyph_code(characters[index]) : ' ';
            same = after.cells[cell_offset(field_left + i, field_row)] == expected;
        }
        shown = same;
    }
    check(shown, "the field does not show the line's text around the cursor");

    // After End or Ctrl-E the cursor stands after the last character, and as
    // much of the text as fits is shown before it.
    const std::size_t n = strokes.size();
    if (n >= 2 && (strokes[n - 2].character == 5 ||
                   (strokes[n - 2].character == 0 && strokes[n - 2].scan == 0x4F))) {
        check(cursor_in_field == std::min(size, room),
              "after End the cursor is not after as much of the text as fits");
        for (std::size_t i = 0; i < cursor_in_field; ++i)
            check(after.cells[cell_offset(field_left + static_cast<int>(i), field_row)] ==
                      glyph_code(characters[size - cursor_in_field + i]),
                  "after End the field does not show the end of the text");
    }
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
                edit_one_line(in);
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
