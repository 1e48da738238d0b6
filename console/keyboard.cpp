// Reading the keyboard: read_key asks the keyboard itself and folds every key
// into one code; edit_line edits a line of text like a shell's, in a field
// that scrolls sideways within its row.

#include "console/keyboard.h"

#include <algorithm>

#include "console/console.h"
#include "console/cp437.h"
#include "console/device.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "console/utf8.h"

namespace {

constexpr int code_enter = 13;
constexpr int code_backspace = 8;
constexpr int code_tab = 9;
constexpr int code_esc = 27;
constexpr int code_ctrl_a = 1;
constexpr int code_ctrl_e = 5;
constexpr int code_ctrl_k = 11;
constexpr int code_ctrl_u = 21;
constexpr int code_ctrl_w = 23;

// Waits for a keystroke and takes it whole.
KeyStroke read_stroke() {
    const ConsoleDevice* device = con_device();
    if (device == nullptr) return enter_stroke;
    device->key_waiting(true);
    return device->take_key();
}

void ring() {
    if (const ConsoleDevice* device = con_device(); device != nullptr && device->bell)
        device->bell();
}

// Where a word (or a part of a path) before `cursor` begins: the blanks and
// slashes just before the cursor, then everything back to the next one.
std::size_t word_start(const std::u32string& text, std::size_t cursor) {
    auto separator = [](char32_t c) { return c == U' ' || c == U'/'; };
    std::size_t at = cursor;
    while (at > 0 && separator(text[at - 1])) --at;
    while (at > 0 && !separator(text[at - 1])) --at;
    return at;
}

// One line being edited in a field of the current window.
struct Field {
    int column;       // first column of the field, in the window
    int row;          // in the window
    int width;        // columns, at least one
    int screen_left;  // the field's first column on the screen
    int screen_row;
    std::uint8_t attribute;
};

// Shows the part of the text that holds the cursor and places the cursor.
void show_field(const Field& field, const std::u32string& text, std::size_t cursor,
                std::size_t& offset) {
    const auto room = static_cast<std::size_t>(field.width - 1);
    // As much text as fits is shown; the cursor's column is always inside.
    if (text.size() < offset + room) offset = text.size() > room ? text.size() - room : 0;
    if (cursor < offset) offset = cursor;
    if (cursor > offset + room) offset = cursor - room;
    for (int i = 0; i < field.width; ++i) {
        const std::size_t at = offset + static_cast<std::size_t>(i);
        const std::uint8_t code = at < text.size() ? glyph_code(text[at]) : ' ';
        screen_put(field.screen_left + i, field.screen_row, {code, field.attribute});
    }
    con_goto(field.column + static_cast<int>(cursor - offset), field.row);
}

// A line being edited: its characters, the cursor's place among them and
// the most it may hold.
struct Line {
    std::u32string text;
    std::size_t cursor = 0;
    std::size_t maximum = 0;
};

// Left, Right, Home, End and Delete.
void move_or_delete(Line& line, std::uint8_t scan) {
    switch (scan) {
        case scan_left:
            if (line.cursor > 0) --line.cursor;
            break;
        case scan_right:
            if (line.cursor < line.text.size()) ++line.cursor;
            break;
        case scan_home:
            line.cursor = 0;
            break;
        case scan_end:
            line.cursor = line.text.size();
            break;
        case scan_delete:
            if (line.cursor < line.text.size()) line.text.erase(line.cursor, 1);
            break;
        default:
            break;
    }
}

// Tab: the text before the cursor completed by `complete`, where the whole
// line then still fits; else a bell.
void complete_before_cursor(Line& line, const LineKeys& keys, bool again) {
    if (keys.complete == nullptr) return;
    std::string before = utf8_encode(line.text.substr(0, line.cursor));
    if (!keys.complete(before, again)) return;
    const std::u32string completed = utf8_decode(before);
    if (completed.size() + (line.text.size() - line.cursor) > line.maximum) {
        ring();
        return;
    }
    line.text = completed + line.text.substr(line.cursor);
    line.cursor = completed.size();
}

// A control character other than Enter: Backspace, Esc, Ctrl-A, Ctrl-E,
// Ctrl-K, Ctrl-U, Ctrl-W; the others do nothing.
void edit_with_control(Line& line, std::uint8_t code) {
    std::size_t& cursor = line.cursor;
    std::u32string& text = line.text;
    switch (code) {
        case code_backspace:
            if (cursor > 0) text.erase(--cursor, 1);
            break;
        case code_esc:
            text.clear();
            cursor = 0;
            break;
        case code_ctrl_a:
            cursor = 0;
            break;
        case code_ctrl_e:
            cursor = text.size();
            break;
        case code_ctrl_k:
            text.erase(cursor);
            break;
        case code_ctrl_u:
            text.erase(0, cursor);
            cursor = 0;
            break;
        case code_ctrl_w: {
            const std::size_t start = word_start(text, cursor);
            text.erase(start, cursor - start);
            cursor = start;
            break;
        }
        default:
            break;
    }
}

// Whether `key` ends the editing, and how: Enter always, Up and F2 where
// `keys` says they leave.
bool leaves_line(const KeyStroke& key, const LineKeys& keys, LineExit& exit) {
    if (key.character == code_enter) {
        exit = LineExit::enter;
        return true;
    }
    if (key.character != 0) return false;
    if (key.scan == scan_up && keys.up_leaves) {
        exit = LineExit::up;
        return true;
    }
    if (key.scan == scan_f2 && keys.f2_leaves) {
        exit = LineExit::f2;
        return true;
    }
    return false;
}

// The field of the current window from the cursor to the window's right edge.
Field field_at_cursor() {
    TextState state{};
    con_get_state(&state);
    Field field{};
    field.column = con_cursor_column();
    field.row = con_cursor_row();
    field.width = std::max(1, state.right - state.left + 1 - field.column + 1);
    field.screen_left = state.left + field.column - 1;
    field.screen_row = state.top + field.row - 1;
    field.attribute = state.attribute;
    return field;
}

}  // namespace

std::int16_t read_key() {
    // Blocks until a key is waiting; the key stays waiting until taken.
    const KeyStroke key = read_stroke();
    if (key.character != 0) return key.character;
    return static_cast<std::int16_t>(key.scan + 0x80);
}

LineExit edit_line(std::string& utf8, int limit, const LineKeys& keys) {
    // The rest of a key that ended an earlier wait is not for this line.
    con_drop_pending_scan();
    const Field field = field_at_cursor();
    Line line;
    line.maximum = static_cast<std::size_t>(std::max(0, limit));
    line.text = utf8_decode(utf8);
    if (line.text.size() > line.maximum) line.text.resize(line.maximum);
    line.cursor = line.text.size();
    std::size_t offset = 0;
    bool after_tab = false;

    for (;;) {
        show_field(field, line.text, line.cursor, offset);
        const KeyStroke key = read_stroke();
        const bool tab = key.character == code_tab;
        LineExit exit{};
        if (leaves_line(key, keys, exit)) {
            utf8 = utf8_encode(line.text);
            return exit;
        }
        if (key.character == 0) {
            if (key.scan == scan_f1 && keys.help != nullptr) keys.help();
            move_or_delete(line, key.scan);
        } else if (tab) {
            complete_before_cursor(line, keys, after_tab);
        } else if (key.character < 0x20) {
            edit_with_control(line, key.character);
        } else if (line.text.size() < line.maximum) {
            const char32_t c = key.typed != 0 ? key.typed : cp437_to_unicode(key.character);
            line.text.insert(line.cursor++, 1, c);
        }
        after_tab = tab;
    }
}
