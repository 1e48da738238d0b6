// The PC's port names and what stands behind each on this machine. The
// output dialog names a port ("LPT1" to "LPT3", "COM1", "COM2"); this module
// alone knows where its bytes go, and opens it.
#pragma once

#include <cstdint>
#include <string_view>

struct Stream;

// What a port name leads to: nothing, or a system device opened for
// appending text.
struct Destination {
    enum class Kind : std::uint8_t { none, device };
    Kind kind = Kind::none;
    const char* path = nullptr;  // the device file, for Kind::device
};

// What stands behind a port name: LPT1 to LPT3 are /dev/lp0 to /dev/lp2,
// COM1 and COM2 /dev/ttyS0 and /dev/ttyS1. Names are matched exactly; any
// other name leads nowhere.
Destination devices_lookup(std::string_view name);
// Opens the destination of a port name for appending text; null when the
// name leads nowhere or the device is missing or refuses. Never creates a
// file.
Stream* devices_open(std::string_view name);
// Points a port name at another device file (tests: a pseudo-terminal, a
// missing path). The text must outlive its use. False, changing nothing, for
// a name that is not a port.
bool devices_point_at(std::string_view name, const char* path);
// Puts every port name back on its system device.
void devices_reset();
