// The output destination dialog: a small form over the screen with three
// choice fields (Output, Device, Per page) visited top to bottom, and a
// file-name field for the device "File".
#include "output/dialog.h"

#include <string>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/window.h"
#include "dumpfile/reader.h"
#include "output/print_job.h"
#include "output/run.h"
#include "platform/devices.h"
#include "platform/stream.h"

namespace {

constexpr std::uint16_t dialog_attribute = 0x40;        // black on red
constexpr std::uint16_t dialog_frame_attribute = 0x04;  // red on black
constexpr std::uint8_t single_frame = 1;
constexpr std::uint8_t clear_window = 1;
constexpr int value_column = 12;
constexpr int output_row = 1;
constexpr int device_row = 2;
constexpr int per_page_row = 3;
constexpr int file_row = 4;

bool leaves_field(std::int16_t key) {
    return key == key_enter || key == key_down || key == key_esc;
}

// Closes the dialog's window and hands its result back.
std::int16_t finish(TextWindow* window, std::int16_t result) {
    close_window(window);
    return result;
}

// Opens the port of a device index 0 to 4 by its name: its device, or a
// job for the print queue behind it. On failure the sheets go to the screen.
std::int16_t open_port(int device) {
    const std::string_view name = device_names[static_cast<std::size_t>(device)];
    const Destination destination = devices_lookup(name);
    if (destination.kind == Destination::Kind::queue) {
        std::string problem;
        output_state.stream = print_job_open(destination.queue, problem);
        if (output_state.stream != nullptr) return output_to_print;
        show_message(problem.c_str());
        return output_to_screen;
    }
    output_state.stream = devices_open(name);
    if (output_state.stream != nullptr) return output_to_print;
    show_message("Could not access the printer");
    return output_to_screen;
}

// Asks for the print file's name and opens it; an empty name, or a file that
// cannot be opened, sends the sheets to the screen. The dump file being read
// is never opened for writing: that would cut it to nothing.
std::int16_t open_print_file() {
    con_goto(1, file_row);
    con_write("File name:       ");
    con_goto(value_column, file_row);
    char name[line_buffer_size] = {};
    name[0] = static_cast<char>(line_limit);
    read_line(name);
    if (name[1] == 0) return output_to_screen;

    OpenError error = OpenError::Failed;
    output_state.stream = stream_open_text_file(name + 2, dump_stream, &error);
    if (output_state.stream != nullptr) return output_to_print;
    show_message(error == OpenError::IsInputFile ? "Print file is the input file"
                                                 : "Could not open print file");
    return output_to_screen;
}

}  // namespace

std::int16_t choose_output() {
    TextWindow* window = open_window(7, 10, 70, 15, clear_window, dialog_attribute, single_frame,
                                     dialog_frame_attribute);
    con_goto(1, output_row);
    con_write("Output:    ");
    con_goto(1, device_row);
    con_write("Device:    <none>");
    con_goto(1, per_page_row);
    con_write("Per page : 1");
    con_goto(1, file_row);
    con_write("File name: <none>");

    // Output: Space toggles Screen and Print.
    bool print = false;
    std::int16_t key;
    for (;;) {
        con_goto(value_column, output_row);
        con_write_formatted("%s", print ? "Print " : "Screen");
        key = read_key();
        if (key == key_space) print = !print;
        if (leaves_field(key)) break;
    }
    if (key == key_esc) return finish(window, output_cancelled);
    if (!print) return finish(window, output_to_screen);

    // Device: Space steps through the six names, back to LPT1 after File.
    con_goto(1, device_row);
    con_write("Device:          ");
    int device = 0;
    for (;;) {
        con_goto(value_column, device_row);
        con_write_formatted("%s", device_names[static_cast<std::size_t>(device)].data());
        key = read_key();
        if (key == key_space) device = (device + 1) % static_cast<int>(device_names.size());
        if (leaves_field(key)) break;
    }
    if (key == key_esc) return finish(window, output_cancelled);

    // Per page: the word holds the shown digit minus one while the field is
    // active, and the digit itself once it is left.
    std::int16_t& per_page = output_state.per_page;
    per_page = 0;
    for (;;) {
        con_goto(value_column, per_page_row);
        con_write_formatted("%1d", per_page + 1);
        key = read_key();
        if (key == key_space) per_page = static_cast<std::int16_t>((per_page + 1) % 2);
        if (key == key_digit_1) per_page = 0;
        if (key == key_digit_2) per_page = 1;
        if (leaves_field(key)) break;
    }
    if (key == key_esc) return finish(window, output_cancelled);
    per_page = static_cast<std::int16_t>(per_page + 1);

    if (device == device_file) return finish(window, open_print_file());
    return finish(window, open_port(device));
}
