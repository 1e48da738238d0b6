/*
 * Compares terminal settings field by field and collects what arrives at the master side of a
 * pseudo-terminal, waiting with a time limit so that a silent program cannot hang the test.
 */
#include "tests/support/pty_peer.h"

#include <poll.h>
#include <unistd.h>

#include <cstring>

namespace pty_peer {

bool same_termios(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof(a.c_cc)) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string read_master(int master, std::size_t want) {
    std::string got;
    while (got.size() < want) {
        pollfd p{master, POLLIN, 0};
        // The five seconds start anew before each read, so slow but steady output is not cut off.
        if (::poll(&p, 1, 5000) <= 0) break;
        char buffer[512];
        ssize_t n = ::read(master, buffer, sizeof(buffer));
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

}  // namespace pty_peer
