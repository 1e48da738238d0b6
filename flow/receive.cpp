/*
 * Fetches a dump from a K1 over MIDI and saves it as a file named after the local time. The port
 * list is built first, the dialog picks an index into each list of choices, and the port is then
 * found, opened, used for the exchange and closed before any file is touched. The replies collect
 * in memory and are written only when the whole exchange ended well, so a cancelled or failed one
 * writes nothing. Each step that stops the run gives back an empty name.
 */
#include "flow/receive.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/window.h"
#include "midi/k1_exchange.h"
#include "midi/k1_messages.h"
#include "output/dialog.h"
#include "platform/devices.h"
#include "platform/file_write.h"
#include "platform/midi_port.h"
#include "platform/stream.h"
#include "ui/help.h"
#include "ui/status_rows.h"

namespace {

constexpr std::uint16_t window_attribute = 0x40;  // black on red, as the prompt
constexpr std::uint16_t frame_attribute = 0x04;   // red on black
constexpr std::uint16_t chosen_attribute = 0x70;  // black on light grey
constexpr std::uint8_t single_frame = 1;
constexpr std::uint8_t clear_window = 1;
// The windows' text areas: columns 7 to 74.
constexpr int text_width = 68;

constexpr const char* dialog_hints = "Space change  Up/Down field  Enter receive  Esc cancel";

// The choices of the three fields.
struct Choices {
    // ports and shown run in parallel: one index picks from both, so an entry added to one needs
    // its partner in the other.
    std::vector<std::string> ports;  // as the user names them: a path or a card's name
    std::vector<std::string> shown;  // as the field shows them
    std::vector<std::string> channels = {"auto"};
    std::vector<std::string> memories = {"internal", "card", "both"};
};

Choices choices() {
    Choices c;
    const std::string set = devices_midi_port();
    if (!set.empty()) {
        // The port from the devices file goes in first, because the dialog starts at index 0.
        c.ports.push_back(set);
        c.shown.push_back(set);
    }
    for (const MidiPortEntry& port : midi_ports_list()) {
        // The configured port is already listed, so an entry with the same path is passed over.
        if (port.path == set) continue;
        c.ports.push_back(port.path);
        c.shown.push_back(port.card_name.empty() ? port.path : port.path + "  " + port.card_name);
    }
    // With "auto" at index 0, the index of each later entry equals its channel number.
    for (int channel = 1; channel <= 16; ++channel) c.channels.push_back(std::to_string(channel));
    return c;
}

// A text cut or padded to the width of a field.
std::string fitted(std::string text, std::size_t width) {
    // The width must be at least 3, or the subtraction wraps round. At width 68, a text of 70
    // keeps 65 characters and the dots.
    if (text.size() > width) text = text.substr(0, width - 3) + "...";
    // The padding blanks what a longer text left in the same row.
    text.resize(width, ' ');
    return text;
}

void write_at(int column, int row, const std::string& text, std::uint16_t attribute) {
    con_goto(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row));
    con_set_attribute(attribute);
    con_write_bytes(text.data(), text.size());
    // Later writes start from the window's colours, whatever attribute this text used.
    con_set_attribute(window_attribute);
}

void receive_help() {
    show_help(HelpTopic::receive);
}

// The dialog: the three fields, Space to change the one chosen. False on Esc.
bool ask(const Choices& c, std::size_t picked[3]) {
    // The hints are kept so that they can be put back when the dialog closes, on Enter and Esc
    // alike.
    const std::string hints_before = current_key_hints();
    show_key_hints(dialog_hints);
    TextWindow* window =
        open_window(6, 8, 75, 15, clear_window, window_attribute, single_frame, frame_attribute);
    center_line("Receive from the instrument", 0);
    const char* labels[3] = {"Port:    ", "Channel: ", "Memory:  "};
    const std::vector<std::string>* values[3] = {&c.shown, &c.channels, &c.memories};
    int field = 0;
    bool accepted = false;
    for (;;) {
        // All three fields are drawn again before each key is read, which shows a new value and
        // moves the highlight.
        for (int f = 0; f < 3; ++f) {
            write_at(2, 3 + f, labels[f], window_attribute);
            write_at(11, 3 + f, fitted((*values[f])[picked[f]], text_width - 11),
                     f == field ? chosen_attribute : window_attribute);
        }
        con_goto(11, static_cast<std::int16_t>(3 + field));
        const std::int16_t key = read_key();
        if (key == key_esc) break;
        if (key == key_enter) {
            accepted = true;
            break;
        }
        // Space steps through the list and wraps from the last entry to the first. The list must
        // not be empty; the caller has already turned away an empty port list.
        if (key == key_space) picked[field] = (picked[field] + 1) % values[field]->size();
        if (key == key_down) field = (field + 1) % 3;
        // Adding 2 steps back by one without going negative: field 0 goes to 2, field 2 to 1.
        if (key == key_up) field = (field + 2) % 3;
        if (key == key_f1) receive_help();
    }
    close_window(window);
    show_key_hints(hints_before);
    return accepted;
}

// "k1-2027-01-03-101500.syx".
std::string file_name_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // The name takes 24 characters and its closing zero, well within the 40.
    char name[40];
    std::strftime(name, sizeof(name), "k1-%Y-%m-%d-%H%M%S.syx", &local);
    return name;
}

// The exchange itself, in its window; the bytes received in `bytes`. Shows
// what went wrong and returns false when it did not end well.
bool run_receive(MidiPort* port, const std::string& port_name, const std::string& channel,
                 const std::string& memory, MidiBytes& bytes) {
    const std::string hints_before = current_key_hints();
    show_key_hints("Esc cancel");
    TextWindow* window =
        open_window(6, 10, 75, 15, clear_window, window_attribute, single_frame, frame_attribute);
    write_at(1, 1, fitted("Receiving from " + port_name, text_width), window_attribute);
    write_at(1, 4, fitted("Esc cancels", text_width), window_attribute);
    K1Exchange x;
    x.port = port;
    x.timing = midi_run_timing();
    x.pace = midi_run_pace();
    std::string what;
    // what is captured by reference, so the progress row names whichever request the loop below
    // has set last.
    x.progress = [&](std::size_t done, std::size_t total) {
        write_at(
            1, 2,
            fitted(what + ": " + byte_count_text(done) + " of " + byte_count_text(total) + " bytes",
                   text_width),
            window_attribute);
    };
    x.tell = [&](const std::string& text) {
        write_at(1, 3, fitted(text, text_width), window_attribute);
    };
    // Starting at ok lets the fetch loop run when a channel was chosen and no search is made.
    ExchangeResult result = ExchangeResult::ok;
    if (channel == "auto") {
        write_at(1, 2, fitted("Looking for the K1's channel", text_width), window_attribute);
        std::uint8_t found = 0;
        result = k1_find_channel(x, found);
    } else {
        // The list's 1 to 16 become 0 to 15 in the exchange: "10" gives 9.
        x.channel = static_cast<std::uint8_t>(std::stoi(channel) - 1);
    }
    std::vector<std::uint8_t> memories = {k1_memory_internal};
    if (memory == "card") memories = {k1_memory_card};
    if (memory == "both") memories = {k1_memory_internal, k1_memory_card};
    for (std::uint8_t m : memories)
        for (std::uint8_t block : k1_memory_blocks) {
            // This leaves the inner loop only, but the next memory's loop stops here at once too,
            // so nothing more is requested after a failure.
            if (result != ExchangeResult::ok) break;
            const K1Request request{true, x.channel, m, block};
            what = k1_request_name(request);
            MidiBytes reply;
            result = k1_fetch(x, request, reply);
            // The reply is added even when the fetch did not end well; the caller drops all the
            // bytes when this function returns false.
            bytes.insert(bytes.end(), reply.begin(), reply.end());
        }
    // The window and hints are put back on every outcome, before any message is shown.
    close_window(window);
    show_key_hints(hints_before);
    switch (result) {
        case ExchangeResult::ok:
            return true;
        case ExchangeResult::cancelled:
            show_message("Receive cancelled; no file was written");
            break;
        case ExchangeResult::no_card:
            show_message("No card answered: is a card in the K1's card slot?");
            break;
        case ExchangeResult::no_answer:
            show_message("No answer from the K1: check both cables, RCV EXCL and the channel");
            break;
        case ExchangeResult::failed:
            show_message(x.why.c_str());
            break;
    }
    return false;
}

}  // namespace

std::string receive_from_instrument() {
    const Choices c = choices();
    if (c.ports.empty()) {
        show_message(
            "No MIDI port found: plug in the interface, or set MIDI = in the devices file");
        return "";
    }
    // The first port, "auto" and "internal" are the starting choices.
    std::size_t picked[3] = {0, 0, 0};
    if (!ask(c, picked)) return "";

    std::string path, error;
    // The entry may be a path or a card's name as the user gave it; the port is opened by the path
    // found here.
    if (!midi_port_find(c.ports[picked[0]], path, error)) {
        show_message(error.c_str());
        return "";
    }
    MidiPort* port = midi_port_open(path, error);
    if (port == nullptr) {
        show_message(error.c_str());
        return "";
    }
    MidiBytes bytes;
    const bool received =
        run_receive(port, c.shown[picked[0]], c.channels[picked[1]], c.memories[picked[2]], bytes);
    // Closed before the result is looked at, so no return below leaves the port open.
    midi_port_close(port);
    if (!received) return "";

    const std::string name = file_name_now();
    // The question is asked only when the file exists, as when two dumps are saved within one
    // second. Answering no discards the dump just received.
    if (stream_regular_file(name.c_str(), nullptr) && !ask_yes_no("File exists. Overwrite? (Y/N)"))
        return "";
    if (!file_write_replacing(name, bytes, error)) {
        show_message(("Could not write " + name + ": " + error).c_str());
        return "";
    }
    return name;
}
