#include "ui/desktop.h"

#include <cstdint>

#include "console/console.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/midi_port.h"
#include "platform/process.h"
#include "platform/stream.h"

TextWindow* desktop_window = nullptr;

namespace {

// The user's screen and text state as they were before the desktop opened.
struct ScreenState {
    TextState state;
    ScreenCells screen;
};
ScreenState screen_state{};

constexpr std::uint16_t desktop_attribute = 0x1E;        // yellow on blue
constexpr std::uint16_t desktop_frame_attribute = 0x10;  // black on blue
constexpr std::uint8_t single_frame = 1;
constexpr std::uint8_t clear_window = 1;

}  // namespace

void desktop_open() {
    // The user's state and screen are taken before the mode changes.
    con_get_state(&screen_state.state);
    con_save_cells(1, 1, screen_columns, screen_rows, screen_state.screen.data());
    con_set_mode(text_mode_colour80);

    desktop_window = open_window(1, 1, screen_columns, screen_rows, clear_window, desktop_attribute,
                                 single_frame, desktop_frame_attribute);
}

void end_program() {
    close_window(desktop_window);
    const TextState& saved = screen_state.state;
    con_set_mode(saved.mode);
    con_set_attribute(saved.attribute);
    con_restore_cells(1, 1, screen_columns, screen_rows, screen_state.screen.data());
    con_goto(saved.cursor_column, saved.cursor_row);
    stream_close_all();
    midi_ports_close_all();
    process_end();
}
