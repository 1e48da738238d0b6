// The options of vellumtone-sheets that talk to the instrument over MIDI:
// --ports, --receive, --send, and --diff with --port.
#pragma once

#include <cstdint>
#include <string>

enum class MidiCommand : std::uint8_t { none, ports, receive, send };

struct MidiChoices {
    MidiCommand command = MidiCommand::none;
    std::string option;  // the option that chose the command, for messages
    std::string port;    // --port: a path or a card's name; empty: the default
    bool port_given = false;
    std::string channel = "auto";  // --channel: 1 to 16, or auto
    std::string memory;            // --memory: internal, card, both; empty: the default
    std::string only;              // --only: singles, multis or patches by name
    std::string pace;              // --pace; empty: the pace of real K1s
    bool no_backup = false;        // --no-backup
};

// "1" to "16": the channel less one (0 to 15); "auto": -1; else -2.
int parse_midi_channel(const std::string& text);

// What --only asks for, as one flag per patch number of the instrument (the
// singles of both groups first, then the multis): "singles", "multis", or patches by
// the K1's names, IA-1 (or IA1) to iD-8 for singles and MA-1 to MD-8 for
// multis, in lists (IA-1,iB-3) and ranges (IA1-IA8). `whole_blocks` is set
// for singles and multis, which are received as blocks. False with `error`
// set for anything else.
struct OnlyChoice {
    bool patches[96] = {};
    bool whole_blocks = true;
};
bool parse_only(const std::string& text, OnlyChoice& only, std::string& error);
