// MIDI ports: the device files that carry MIDI bytes to and from an
// instrument. A port is a device path: an ALSA raw MIDI device
// (/dev/snd/midiC1D0, what a USB MIDI interface gives), /dev/midiN or a
// serial device. It is opened for reading and writing, never as the
// controlling terminal and without waiting; where it is a terminal (a serial
// line, a pseudo-terminal) its line is made raw for as long as it is open,
// so that no byte is changed, held back or echoed, and it is held
// exclusively. The raw MIDI devices there are, and the names of their cards,
// are read from /dev/snd, /dev and /proc/asound.
//
// Waiting on a port never spins: it blocks in poll until bytes come, the
// time is up, or the wait is cancelled (a signal to end, or the waiter's
// say-so).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A raw MIDI device as --ports lists it.
struct MidiPortEntry {
    std::string path;       // as the user opens it: /dev/snd/midiC1D0, /dev/midi1
    std::string card_name;  // the card's name in /proc/asound/cards ("UM-ONE"); may be empty
    std::string card_id;    // the card's id there ("UMONE"); may be empty
    int card = 0;
    // The card's device: 0, 1, ...; -1 for the older names /dev/midiN and
    // /dev/amidiN, which stand for a device of the card that the sound
    // system's settings choose (by default 0 and 1).
    int device = 0;
};

// The folder that /dev/snd and /proc/asound are read under: "" (the root)
// unless the environment variable VELLUMTONE_TEST_SYSTEM_ROOT names a
// folder, which the tests point at a made-up tree. Not meant for users.
std::string midi_system_root();

// The raw MIDI devices under the system root: those of /dev/snd by card and
// device, then those of the older names in /dev (/dev/midiN, /dev/amidiN)
// that exist, by card.
std::vector<MidiPortEntry> midi_ports_list();

// The device path of a port named by the user: a path (anything with a "/")
// as it is, or a card's name or id (in any case) for the card's first raw
// MIDI device. False with the reason in `error` for a name no card has.
bool midi_port_find(const std::string& name, std::string& path, std::string& error);

struct MidiPort;

// Opens the port; null with one clear message in `error` when it is
// missing, in use by another program, not allowed, or not a device.
MidiPort* midi_port_open(const std::string& path, std::string& error);
// Puts the line's settings back and closes the port.
void midi_port_close(MidiPort* port);
// Closes every port still open, as midi_port_close does: at the program's
// end, which can come in the middle of an exchange (Ctrl-C).
void midi_ports_close_all();
const std::string& midi_port_path(const MidiPort* port);

// How a wait on a port ended.
enum class PortResult : std::uint8_t {
    ok,         // bytes came, or all were written
    timed_out,  // nothing came in the time given
    cancelled,  // a signal to end, or the waiter gave up
    failed,     // the port failed (unplugged, closed); the reason is told
};

// Writes every byte, waiting for room as long as it takes.
PortResult midi_port_write(MidiPort* port, const std::uint8_t* bytes, std::size_t count,
                           std::string& error);
// Waits up to `timeout_ms` for bytes and appends those that have come.
PortResult midi_port_read(MidiPort* port, std::vector<std::uint8_t>& into, int timeout_ms,
                          std::string& error);
// Drops whatever the port has received and not yet been read.
void midi_port_drop_input(MidiPort* port);
// Waits `ms` milliseconds; cancelled when the wait is cancelled first.
PortResult midi_pause(int ms);

// A signal to end (SIGINT, SIGTERM, SIGHUP) cancels the waits from now on,
// instead of ending the process at once, so that the caller can leave
// everything as it was first. For programs that have no other handler.
void midi_cancel_on_signals();
// The signal that cancelled a wait, or 0.
int midi_cancel_signal();

// What waits on a port instead of the plain poll, for a program that must
// keep its keyboard alive meanwhile: waits up to `timeout_ms` (-1 for no
// limit) for `events` on `fd` and returns ok (ready, or the time is up: the
// caller looks again) or cancelled (the user gave up).
using MidiWaiter = PortResult (*)(int fd, short events, int timeout_ms);
void midi_set_waiter(MidiWaiter waiter);
