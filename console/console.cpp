// The console state over the emulated text screen and the PC's writing rules.
//
// One current window, in screen coordinates, holds the cursor (relative to the
// window, from 1) and receives all writing; a write never leaves it. The
// attribute in force colours written cells, cleared cells and the row that a
// scroll brings in.

#include "console/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/device.h"
#include "console/screen.h"

namespace {

constexpr std::uint8_t normal_attribute = 0x07;
constexpr std::uint8_t blank = 0x20;

struct ConsoleState {
    int left = 1;
    int top = 1;
    int right = screen_columns;
    int bottom = screen_rows;
    int column = 1;  // in the window
    int row = 1;     // in the window
    std::uint8_t attribute = normal_attribute;
    std::uint8_t mode = text_mode_colour80;
    bool scan_pending = false;  // con_read_key owes the scan code of the last key
    std::uint8_t pending_scan = 0;
};

ConsoleState console;
// Not part of the console's state: a reset keeps the device attached.
const ConsoleDevice* attached_device = nullptr;

int window_width() {
    return console.right - console.left + 1;
}
int window_height() {
    return console.bottom - console.top + 1;
}

// Blanks screen row `row` between the window's edges in the current attribute.
void blank_row(int row) {
    for (int column = console.left; column <= console.right; ++column)
        screen_put(column, row, {blank, console.attribute});
}

// Moves the window's rows up by one; the bottom row comes in blank.
void scroll_up() {
    for (int row = console.top; row < console.bottom; ++row)
        for (int column = console.left; column <= console.right; ++column)
            screen_put(column, row, screen_get(column, row + 1));
    blank_row(console.bottom);
}

// One row down; below the bottom row the window scrolls instead.
void line_feed() {
    if (console.row < window_height())
        ++console.row;
    else
        scroll_up();
}

void write_byte(std::uint8_t byte) {
    switch (byte) {
        case 7:
            if (const ConsoleDevice* device = con_device(); device != nullptr && device->bell)
                device->bell();
            return;
        case 8:
            if (console.column > 1) --console.column;
            return;
        case 10:
            line_feed();
            return;
        case 13:
            console.column = 1;
            return;
        default:
            break;
    }
    screen_put(console.left + console.column - 1, console.top + console.row - 1,
               {byte, console.attribute});
    if (console.column < window_width()) {
        ++console.column;
    } else {
        console.column = 1;
        line_feed();
    }
}

}  // namespace

void con_attach_device(const ConsoleDevice* device) {
    attached_device = device;
}

const ConsoleDevice* con_device() {
    return attached_device;
}

void con_set_window(int left, int top, int right, int bottom) {
    if (!screen_contains(left, top) || !screen_contains(right, bottom) || left > right ||
        top > bottom)
        return;
    console.left = left;
    console.top = top;
    console.right = right;
    console.bottom = bottom;
    // The old cursor place may lie outside the new window: start at its corner.
    console.column = 1;
    console.row = 1;
}

void con_goto(int column, int row) {
    if (column < 1 || column > window_width() || row < 1 || row > window_height()) return;
    console.column = column;
    console.row = row;
}

int con_cursor_column() {
    return console.column;
}

int con_cursor_row() {
    return console.row;
}

void con_set_attribute(int attribute) {
    console.attribute = static_cast<std::uint8_t>(attribute);
}

void con_clear() {
    for (int row = console.top; row <= console.bottom; ++row) blank_row(row);
    console.column = 1;
    console.row = 1;
}

void con_write(const char* text) {
    con_write_bytes(text, std::strlen(text));
}

void con_write_bytes(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) write_byte(static_cast<std::uint8_t>(bytes[i]));
}

void con_write_formatted(const char* format, ...) {
    char local[256];
    va_list values;
    va_start(values, format);
    va_list again;
    va_copy(again, values);
    int length = std::vsnprintf(local, sizeof local, format, values);
    va_end(values);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (static_cast<std::size_t>(length) < sizeof local) {
        va_end(again);
        con_write_bytes(local, static_cast<std::size_t>(length));
        return;
    }
    std::vector<char> large(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    va_end(again);
    con_write_bytes(large.data(), static_cast<std::size_t>(length));
}

// The rectangle is copied as given, not clipped to the current window; only
// cells that lie off the screen are skipped (their place in the buffer stays
// reserved), so nothing is read or written outside the cell store.
namespace {

// The cells of one row lie side by side in the store, so that a rectangle's
// part of each row on the screen is copied at once: where that part lies in
// the buffer (whose cells of `row` start at `at`) and in the store. Cells
// off the screen are neither read nor written.
struct RowSpan {
    std::size_t buffer_at;  // of the first cell on the screen
    std::size_t store_at;
    std::size_t bytes;  // 0: none of the row is on the screen
};
RowSpan on_screen(int left, int right, int row, std::size_t at) {
    const int first = left < 1 ? 1 : left;
    const int last = right > screen_columns ? screen_columns : right;
    if (row < 1 || row > screen_rows || first > last) return {0, 0, 0};
    return {at + static_cast<std::size_t>(first - left) * 2, cell_offset(first, row),
            static_cast<std::size_t>(last - first + 1) * 2};
}

}  // namespace

void con_save_cells(int left, int top, int right, int bottom, std::uint8_t* buffer) {
    if (right < left) return;
    const std::size_t row_bytes = static_cast<std::size_t>(right - left + 1) * 2;
    std::size_t at = 0;
    for (int row = top; row <= bottom; ++row, at += row_bytes) {
        const RowSpan span = on_screen(left, right, row, at);
        if (span.bytes > 0)
            std::memcpy(buffer + span.buffer_at, screen_cells.data() + span.store_at, span.bytes);
    }
}

void con_restore_cells(int left, int top, int right, int bottom, const std::uint8_t* buffer) {
    if (right < left) return;
    const std::size_t row_bytes = static_cast<std::size_t>(right - left + 1) * 2;
    std::size_t at = 0;
    for (int row = top; row <= bottom; ++row, at += row_bytes) {
        const RowSpan span = on_screen(left, right, row, at);
        if (span.bytes > 0)
            std::memcpy(screen_cells.data() + span.store_at, buffer + span.buffer_at, span.bytes);
    }
}

void con_get_state(TextState* state) {
    state->left = static_cast<std::uint8_t>(console.left);
    state->top = static_cast<std::uint8_t>(console.top);
    state->right = static_cast<std::uint8_t>(console.right);
    state->bottom = static_cast<std::uint8_t>(console.bottom);
    state->attribute = console.attribute;
    state->normal_attribute = normal_attribute;
    state->mode = console.mode;
    state->screen_height = screen_rows;
    state->screen_width = screen_columns;
    state->cursor_column = static_cast<std::uint8_t>(console.column);
    state->cursor_row = static_cast<std::uint8_t>(console.row);
}

// The emulated screen has the one 80x25 colour text mode; selecting any mode
// selects it, as setting a mode on the PC blanks the screen and homes the cursor.
void con_set_mode(int /*mode*/) {
    console.mode = text_mode_colour80;
    console.left = 1;
    console.top = 1;
    console.right = screen_columns;
    console.bottom = screen_rows;
    console.attribute = normal_attribute;
    con_clear();
}

int con_read_key() {
    if (console.scan_pending) {
        console.scan_pending = false;
        return console.pending_scan;
    }
    const ConsoleDevice* device = con_device();
    if (device == nullptr) return 13;
    device->key_waiting(true);
    KeyStroke key = device->take_key();
    if (key.character != 0) return key.character;
    console.scan_pending = true;
    console.pending_scan = key.scan;
    return 0;
}

bool con_escape_typed() {
    const ConsoleDevice* device = con_device();
    if (device == nullptr) return false;
    bool escape = false;
    while (device->key_waiting(false))
        if (device->take_key().character == 27) escape = true;
    return escape;
}

void con_show() {
    if (const ConsoleDevice* device = con_device(); device != nullptr && device->show)
        device->show();
}

int con_pending_scan() {
    return console.scan_pending ? console.pending_scan : -1;
}

void con_drop_pending_scan() {
    console.scan_pending = false;
}

void con_reset() {
    console = ConsoleState{};
    con_set_mode(text_mode_colour80);
}
