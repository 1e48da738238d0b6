// The far end of a pseudo-terminal that a test opens as a printer or serial
// port: what the program sent there, and whether the line's settings came
// back as they were.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string>

namespace pty_peer {

// The two settings agree in their flags, control characters and speeds.
bool same_termios(const termios& a, const termios& b);

// What the master side has received, up to `want` bytes; less when nothing
// more comes for five seconds.
std::string read_master(int master, std::size_t want);

}  // namespace pty_peer
