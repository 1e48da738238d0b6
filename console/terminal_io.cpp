/*
 * Sends the backend's bytes to standard output, turning padding marks into real pauses on the way.
 * Held bytes gather in one string that the next write or a flush puts in front of its own.
 */
#include "console/terminal_io.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>

#include "console/terminfo.h"

namespace {

std::string held;  // for the next write

void write_now(const std::string& bytes) {
    // Padding goes out as a pause after the bytes before it have been
    // written (console/terminfo).
    std::size_t from = 0;
    // A mark takes the byte after it as its count; a mark that ends the string has none and goes
    // out as an ordinary byte.
    for (std::size_t mark = bytes.find(padding_mark);
         mark != std::string::npos && mark + 1 < bytes.size();
         mark = bytes.find(padding_mark, from)) {
        if (!terminal_write_all(terminal_output_fd, bytes.data() + from, mark - from, ::write))
            return;
        // The count is in milliseconds: 20 gives 20,000,000 ns, and the largest, 255, stays below
        // the full second that tv_nsec must not reach. Without the unsigned cast, counts from 128
        // could turn negative.
        timespec pause{0,
                       static_cast<long>(static_cast<unsigned char>(bytes[mark + 1])) * 1000000L};
        // An interrupted sleep leaves the remaining time in `pause`, so the loop sleeps only the
        // rest.
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
        from = mark + 2;
    }
    terminal_write_all(terminal_output_fd, bytes.data() + from, bytes.size() - from, ::write);
}

}  // namespace

void terminal_write(const std::string& bytes) {
    if (held.empty()) {
        write_now(bytes);
        return;
    }
    std::string all = std::move(held);
    // A moved-from string has no specified content; without this, old bytes could go out twice.
    held.clear();
    all += bytes;
    write_now(all);
}

void terminal_write_with_next(const std::string& bytes) {
    held += bytes;
}

void terminal_flush() {
    if (!held.empty()) terminal_write({});
}

bool terminal_write_all(int fd, const char* bytes, std::size_t length,
                        ssize_t (*write_some)(int fd, const void* bytes, std::size_t length)) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = write_some(fd, bytes + done, length - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
