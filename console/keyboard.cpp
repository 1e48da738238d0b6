// Reading the keyboard: read_key asks the keyboard itself and folds every key
// into one code; edit_line edits a line of text like a shell's, in a field
// that scrolls sideways within its row.

#include "console/keyboard.h"

#include <algorithm>

#include "console/console.h"
#include "console/cp437.h"
#include "console/device.h"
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

constexpr int scan_f1 = 0x3B;
constexpr int scan_f2 = 0x3C;
constexpr int scan_home = 0x47;
constexpr int scan_up = 0x48;
constexpr int scan_left = 0x4B;
constexpr int scan_right = 0x4D;
constexpr int scan_end = 0x4F;
constexpr int scan_delete = 0x53;

// Waits for a keystroke and takes it whole.
KeyStroke read_stroke() {
    const ConsoleDevice* device = con_device();
    if (device == nullptr) return {13, 0x1C};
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

}  // namespace

std::int16_t read_key() {
    const ConsoleDevice* device = con_device();
    if (device == nullptr) return key_enter;
    // Blocks until a key is waiting; the key stays waiting until taken.
    device->key_waiting(true);
    KeyStroke key = device->take_key();
    if (key.character != 0) return key.character;
    return static_cast<std::int16_t>(key.scan + 0x80);
}

LineExit edit_line(std::string& utf8, int limit, const LineKeys& keys) {
    // The rest of a key that ended an earlier wait is not for this line.
    con_drop_pending_scan();
    TextState state{};
    con_get_state(&state);
    Field field{};
    field.column = con_cursor_column();
    field.row = con_cursor_row();
    field.width = std::max(1, state.right - state.left + 1 - field.column + 1);
    field.screen_left = state.left + field.column - 1;
    field.screen_row = state.top + field.row - 1;
    field.attribute = state.attribute;

    const auto maximum = static_cast<std::size_t>(std::max(0, limit));
    std::u32string text = utf8_decode(utf8);
    if (text.size() > maximum) text.resize(maximum);
    std::size_t cursor = text.size();
    std::size_t offset = 0;
    bool after_tab = false;

    for (;;) {
        show_field(field, text, cursor, offset);
        const KeyStroke key = read_stroke();
        bool tab = false;
        if (key.character == 0) {
            switch (key.scan) {
                case scan_left:
                    if (cursor > 0) --cursor;
                    break;
                case scan_right:
                    if (cursor < text.size()) ++cursor;
                    break;
                case scan_home:
                    cursor = 0;
                    break;
                case scan_end:
                    cursor = text.size();
                    break;
                case scan_delete:
                    if (cursor < text.size()) text.erase(cursor, 1);
                    break;
                case scan_up:
                    if (keys.up_leaves) {
                        utf8 = utf8_encode(text);
                        return LineExit::up;
                    }
                    break;
                case scan_f1:
                    if (keys.help != nullptr) keys.help();
                    break;
                case scan_f2:
                    if (keys.f2_leaves) {
                        utf8 = utf8_encode(text);
                        return LineExit::f2;
                    }
                    break;
                default:
                    break;
            }
        } else if (key.character == code_enter) {
            utf8 = utf8_encode(text);
            return LineExit::enter;
        } else if (key.character < 0x20) {
            switch (key.character) {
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
                case code_tab: {
                    tab = true;
                    if (keys.complete == nullptr) break;
                    std::string before = utf8_encode(text.substr(0, cursor));
                    if (!keys.complete(before, after_tab)) break;
                    const std::u32string completed = utf8_decode(before);
                    if (completed.size() + (text.size() - cursor) > maximum) {
                        ring();
                        break;
                    }
                    text = completed + text.substr(cursor);
                    cursor = completed.size();
                    break;
                }
                default:
                    break;
            }
        } else if (text.size() < maximum) {
            const char32_t c = key.typed != 0 ? key.typed : cp437_to_unicode(key.character);
            text.insert(cursor++, 1, c);
        }
        after_tab = tab;
    }
}
