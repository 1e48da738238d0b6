// The output destination dialog: a small form over the screen with three
// choice fields (Output, Device, Per page) visited top to bottom (Up goes
// back one), and a file-name field for the device "File".
#include "output/dialog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/utf8.h"
#include "console/window.h"
#include "output/print_job.h"
#include "output/run.h"
#include "platform/devices.h"
#include "platform/stream.h"
#include "ui/file_completion.h"
#include "ui/help.h"
#include "ui/status_rows.h"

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
std::int16_t open_port(OutputState& out, int device, const Stream* dump_stream) {
    const std::string_view name = device_names[static_cast<std::size_t>(device)];
    const Destination destination = devices_lookup(name);
    if (destination.kind == Destination::Kind::queue) {
        std::string problem;
        out.stream = print_job_open(destination.queue, problem);
        if (out.stream != nullptr) return output_to_print;
        show_message(problem.c_str());
        return output_to_screen;
    }
    OpenError error = OpenError::failed;
    out.stream = devices_open(name, dump_stream, &error);
    if (out.stream != nullptr) {
        stream_set_description(out.stream, "the print device " + std::string(name));
        return output_to_print;
    }
    const std::string reason = error == OpenError::is_input_file ? "it is the input file"
                               : error == OpenError::is_terminal ? "it is the terminal"
                               : error == OpenError::is_own_descriptor
                                   ? "it is in use by the program itself"
                               : error == OpenError::not_device ? "it is a file, not a device"
                                                                : std::strerror(errno);
    const std::string path = destination.path != nullptr ? destination.path : "";
    show_message(("Could not access the printer " + std::string(name) + " (" + glyph_codes(path) +
                  "): " + glyph_codes(reason))
                     .c_str());
    return output_to_screen;
}

// The print files this run has written. The sheets of a later record that
// go to one of them are added after the ones already there.
constinit std::vector<FileId> written_files;

bool written_this_run(const FileId& file) {
    return std::find(written_files.begin(), written_files.end(), file) != written_files.end();
}

// What became of the typed print file's name.
enum class PrintFile : std::uint8_t { opened, ask_again };

// Opens the print file of that name. A file this run has already written is
// added to; a file that was there before is cut only when the user says so,
// and otherwise the name is asked for again. A file that cannot be opened is
// told and its name asked for again, to be mended or emptied (an empty name
// shows the sheets on the screen). The dump file being read is never opened
// for writing: that would cut it to nothing; nor is the program's own
// terminal, where the bytes of names would act as controls.
PrintFile open_print_file(OutputState& out, const std::string& name, const Stream* dump_stream) {
    FileId file;
    FileId input;
    const bool exists = stream_regular_file(name.c_str(), &file);
    const bool is_input = exists && stream_identity(dump_stream, &input) && file == input;
    const bool ours = exists && written_this_run(file);
    if (exists && !is_input && !ours && !ask_yes_no("File exists. Overwrite? (Y/N)"))
        return PrintFile::ask_again;

    OpenError error = OpenError::failed;
    out.stream = stream_open_text_file(name.c_str(), dump_stream, &error,
                                       ours ? ExistingFile::append : ExistingFile::cut);
    if (out.stream != nullptr) {
        if (stream_identity(out.stream, &file) && !written_this_run(file))
            written_files.push_back(file);
        stream_set_description(out.stream, "the print file " + name);
        return PrintFile::opened;
    }
    if (error == OpenError::failed) {
        const std::string reason = std::strerror(errno);
        show_message(("Could not open print file " + glyph_codes(name) + ": " + glyph_codes(reason))
                         .c_str());
    } else {
        show_message(error == OpenError::is_input_file ? "Print file is the input file"
                     : error == OpenError::is_terminal
                         ? "Print file is the terminal"
                         : "Print file is in use by the program itself");
    }
    return PrintFile::ask_again;
}

constexpr const char* choice_hints = "Space change  Enter next  Up back  Esc cancel";
constexpr const char* file_name_hints = "Enter print  Tab complete  Up back  Esc clear";

void dialog_help() {
    show_help(HelpTopic::dialog);
}

// Reads a key of a choice field; F1 shows the dialog's keys first.
std::int16_t read_field_key() {
    for (;;) {
        const std::int16_t key = read_key();
        if (key != key_f1) return key;
        dialog_help();
    }
}

// The dialog's fields, top to bottom.
enum class DialogField : std::uint8_t { output, device, per_page, file_name };

// What the dialog holds while it is open. Going back to a field keeps what
// it was set to.
struct Dialog {
    OutputState& out;
    const Stream* dump_stream;
    bool print = false;
    int device = 0;
    bool device_shown = false;
    std::int16_t pages = 1;  // the digit the Per page field shows
    std::string name;
};

// Where a field's keys lead: the field to go to, or the end of the dialog
// with its result.
struct Step {
    DialogField next = DialogField::output;
    std::int16_t result = -1;  // 0, 1 or 27 at the end
};

constexpr Step go_to(DialogField field) {
    return {field, -1};
}
constexpr Step end_with(std::int16_t result) {
    return {DialogField::output, result};
}

// Space toggles Screen and Print.
Step output_field(Dialog& d) {
    std::int16_t key = 0;
    for (;;) {
        con_goto(value_column, output_row);
        con_write_formatted("%s", d.print ? "Print " : "Screen");
        key = read_field_key();
        if (key == key_space) d.print = !d.print;
        if (leaves_field(key)) break;
    }
    if (key == key_esc) return end_with(output_cancelled);
    if (!d.print) return end_with(output_to_screen);
    return go_to(DialogField::device);
}

// Space steps through the six names, back to LPT1 after File.
Step device_field(Dialog& d) {
    if (!d.device_shown) {
        con_goto(1, device_row);
        con_write("Device:          ");
        d.device_shown = true;
    }
    std::int16_t key = 0;
    for (;;) {
        con_goto(value_column, device_row);
        con_write_formatted("%s", device_names[static_cast<std::size_t>(d.device)].data());
        key = read_field_key();
        if (key == key_space) d.device = (d.device + 1) % static_cast<int>(device_names.size());
        if (leaves_field(key) || key == key_up) break;
    }
    if (key == key_esc) return end_with(output_cancelled);
    return go_to(key == key_up ? DialogField::output : DialogField::per_page);
}

// The word holds the shown digit minus one while the field is active, and
// the digit itself once it is left. A port is opened when the field is
// left forwards; the device File goes on to its name.
Step per_page_field(Dialog& d) {
    std::int16_t& per_page = d.out.per_page;
    per_page = static_cast<std::int16_t>(d.pages - 1);
    std::int16_t key = 0;
    for (;;) {
        con_goto(value_column, per_page_row);
        con_write_formatted("%1d", per_page + 1);
        key = read_field_key();
        if (key == key_space) per_page = static_cast<std::int16_t>((per_page + 1) % 2);
        if (key == key_digit_1) per_page = 0;
        if (key == key_digit_2) per_page = 1;
        if (leaves_field(key) || key == key_up) break;
    }
    if (key == key_esc) return end_with(output_cancelled);
    per_page = static_cast<std::int16_t>(per_page + 1);
    d.pages = per_page;
    if (key == key_up) return go_to(DialogField::device);
    if (d.device != device_file) return end_with(open_port(d.out, d.device, d.dump_stream));
    return go_to(DialogField::file_name);
}

// The print file's name; an empty one shows the sheets, with no message.
Step file_name_field(Dialog& d) {
    con_goto(1, file_row);
    con_write("File name:       ");
    con_goto(value_column, file_row);
    LineKeys keys;
    keys.up_leaves = true;
    keys.complete = complete_at_tab;
    keys.help = dialog_help;
    show_key_hints(file_name_hints);
    const LineExit exit = edit_line(d.name, line_limit, keys);
    show_key_hints(choice_hints);
    if (exit == LineExit::up) return go_to(DialogField::per_page);
    if (d.name.empty()) return end_with(output_to_screen);
    if (open_print_file(d.out, expand_home(d.name), d.dump_stream) == PrintFile::opened)
        return end_with(output_to_print);
    return go_to(DialogField::file_name);
}

Step visit(DialogField field, Dialog& d) {
    switch (field) {
        case DialogField::output:
            return output_field(d);
        case DialogField::device:
            return device_field(d);
        case DialogField::per_page:
            return per_page_field(d);
        case DialogField::file_name:
            break;
    }
    return file_name_field(d);
}

}  // namespace

// Each field is left with Enter or Down for the next one, or with Up for the
// one before; Esc on a choice field cancels.
std::int16_t choose_output(OutputState& out, const Stream* dump_stream) {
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

    show_key_hints(choice_hints);
    Dialog dialog{out, dump_stream, false, 0, false, 1, {}};
    DialogField field = DialogField::output;
    for (;;) {
        const Step step = visit(field, dialog);
        if (step.result >= 0) return finish(window, step.result);
        field = step.next;
    }
}

bool ask_yes_no(const char* question) {
    TextWindow* bar = open_message_bar();
    center_line(question, 0);
    bool yes = false;
    for (;;) {
        const std::int16_t key = read_key();
        if (key == 'y' || key == 'Y') {
            yes = true;
            break;
        }
        if (key == 'n' || key == 'N' || key == key_esc) break;
    }
    close_window(bar);
    return yes;
}
