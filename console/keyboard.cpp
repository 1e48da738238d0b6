// Reading the keyboard: read_key asks the keyboard itself and folds every key
// into one code; read_line reads an edited line with echo into a counted
// buffer of the caller's.

#include "console/keyboard.h"

#include "console/console.h"
#include "console/device.h"

namespace {

constexpr int code_enter = 13;
constexpr int code_backspace = 8;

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

// Backspace goes by the cursor column alone: it works while the cursor stands
// right of the column where input began, so a prompt written before that
// column is never erased. The length limit goes by the count of characters
// alone. Only Enter ends the input; it is not echoed.
char* read_line(char* buffer) {
    const int maximum = static_cast<std::int8_t>(buffer[0]);
    char* text = buffer + 2;
    int count = 0;
    text[0] = 0;
    const int start_column = con_cursor_column();
    const int start_row = con_cursor_row();

    for (int code = con_read_key(); code != code_enter; code = con_read_key()) {
        if (code == code_backspace && con_cursor_column() > start_column) {
            con_write_formatted("%c%c%c", 8, 32, 8);
            if (count > 0) text[--count] = 0;
        } else if (count < maximum && code >= 32 && code <= 127) {
            text[count++] = static_cast<char>(code);
            text[count] = 0;
            con_write_formatted("%c", code);
        }
    }

    buffer[1] = static_cast<char>(count);
    con_goto(1, start_row);
    return text;
}
