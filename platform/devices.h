// The PC's port names and what stands behind each on this machine. The
// output dialog names a port ("LPT1" to "LPT3", "COM1", "COM2"); this module
// alone knows where its bytes go: a system device, a device or print queue
// that a devices file names, or the print system's default destination.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stream.h"

// What a port name leads to: nothing, a device opened for appending text, or
// a print queue, to which a printed run is sent as one job.
struct Destination {
    enum class Kind : std::uint8_t { none, device, queue };
    Kind kind = Kind::none;
    const char* path = nullptr;   // the device file, for Kind::device
    const char* queue = nullptr;  // for Kind::queue: its name; "" for the default
    unsigned speed = 0;           // the line speed to set on a serial device; 0: as it is
};

// What stands behind a port name. Without a devices file: LPT1 to LPT3 are
// /dev/lp0 to /dev/lp2, COM1 and COM2 /dev/ttyS0 and /dev/ttyS1; where
// /dev/lp0 does not exist, LPT1 is the print system's default destination. A
// devices file can point any of the five elsewhere. Names are matched
// exactly; any other name leads nowhere.
Destination devices_lookup(std::string_view name);
// Opens the device behind a port name for appending text, with its line
// speed set if one was given; null when the name leads to no device, or the
// device is missing or refuses, with *error saying why (errno, for Failed).
// Never creates a file. The rule of stream_open_device holds: never a
// regular file, the file `protect` is reading, the program's own terminal
// or its own descriptors, by whatever path the devices file names them.
Stream* devices_open(std::string_view name, const Stream* protect = nullptr,
                     OpenError* error = nullptr);

// Reads the devices files: the system's (each folder of XDG_CONFIG_DIRS,
// /etc/xdg when unset, the first one counting most), then the user's
// ($XDG_CONFIG_HOME/vellumtone/devices, ~/.config/vellumtone/devices when
// unset), so that a line of the user's wins. A file that is not there is no
// mistake. Returns one message per mistake, naming the file and the line;
// the name of a wrong line keeps what it had.
std::vector<std::string> devices_load();
// Applies the text of one devices file, `shown_name` being how messages name
// it; appends a message for each mistake.
void devices_apply(std::string_view shown_name, std::string_view text,
                   std::vector<std::string>& messages);
// The devices files in the order they are read.
std::vector<std::string> devices_file_paths();

// The MIDI port that the devices files name ("MIDI = /dev/snd/midiC1D0" or
// "MIDI = UM-ONE"): a device path or a card's name; empty when none does.
std::string devices_midi_port();

// Points a port name at another device file (tests: a pseudo-terminal, a
// missing path). False, changing nothing, for a name that is not a port.
bool devices_point_at(std::string_view name, const char* path);
// Gives a port another system device (tests: a /dev/lp0 that is there or
// not). False for a name that is not a port.
bool devices_set_system_path(std::string_view name, const char* path);
// Puts every port name back on its system device, as with no devices file,
// and forgets the MIDI port.
void devices_reset();
