#include "console/terminal_io.h"

#include <unistd.h>

void terminal_write(const std::string& bytes) {
    terminal_write_all(terminal_output_fd, bytes.data(), bytes.size(), ::write);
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
