// The port table: each of the PC's printer and serial port names with the
// Linux device that stands in for it.
#include "platform/devices.h"

#include <array>

#include "platform/stream.h"

namespace {

struct Port {
    std::string_view name;
    const char* system_path;
    const char* path;  // where the name leads now
};

std::array<Port, 5> ports = {{
    {"LPT1", "/dev/lp0", "/dev/lp0"},
    {"LPT2", "/dev/lp1", "/dev/lp1"},
    {"LPT3", "/dev/lp2", "/dev/lp2"},
    {"COM1", "/dev/ttyS0", "/dev/ttyS0"},
    {"COM2", "/dev/ttyS1", "/dev/ttyS1"},
}};

Port* find_port(std::string_view name) {
    for (Port& port : ports)
        if (port.name == name) return &port;
    return nullptr;
}

}  // namespace

Destination devices_lookup(std::string_view name) {
    const Port* port = find_port(name);
    if (port == nullptr || port->path == nullptr) return {};
    return {Destination::Kind::device, port->path};
}

Stream* devices_open(std::string_view name) {
    const Destination destination = devices_lookup(name);
    if (destination.kind != Destination::Kind::device) return nullptr;
    return stream_open_device(destination.path, nullptr);
}

bool devices_point_at(std::string_view name, const char* path) {
    Port* port = find_port(name);
    if (port == nullptr) return false;
    port->path = path;
    return true;
}

void devices_reset() {
    for (Port& port : ports) port.path = port.system_path;
}
