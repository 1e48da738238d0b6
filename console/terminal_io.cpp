#include "console/terminal_io.h"

#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "console/terminfo.h"

void terminal_write(const std::string& bytes) {
    // Padding goes out as a pause after the bytes before it have been
    // written (console/terminfo).
    std::size_t from = 0;
    for (std::size_t mark = bytes.find(padding_mark);
         mark != std::string::npos && mark + 1 < bytes.size();
         mark = bytes.find(padding_mark, from)) {
        if (!terminal_write_all(terminal_output_fd, bytes.data() + from, mark - from, ::write))
            return;
        timespec pause{0,
                       static_cast<long>(static_cast<unsigned char>(bytes[mark + 1])) * 1000000L};
        while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
        from = mark + 2;
    }
    terminal_write_all(terminal_output_fd, bytes.data() + from, bytes.size() - from, ::write);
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
