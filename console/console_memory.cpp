/*
 * Copies a Linux console's text screen out of its device and writes it back later. The save leaves
 * the descriptor open inside the returned ConsoleMemory, and the restore closes it, so each
 * successful save needs one restore. A failed save returns fd -1, which the restore ignores.
 */
#include "console/console_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

std::string console_memory_path(const char* tty_name) {
    if (tty_name == nullptr || std::strncmp(tty_name, "/dev/tty", 8) != 0) return {};
    const char* number = tty_name + 8;
    // "/dev/tty" leaves no number and "/dev/ttyS0" leaves "S0"; both are refused.
    if (number[0] == '\0' || std::strspn(number, "0123456789") != std::strlen(number)) return {};
    return std::string("/dev/vcsa") + number;
}

ConsoleMemory console_memory_save(int terminal_fd) {
    const std::string path = console_memory_path(::ttyname(terminal_fd));
    if (path.empty()) return {};
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    unsigned char head[4];
    if (::pread(fd, head, sizeof(head), 0) != static_cast<ssize_t>(sizeof(head))) {
        ::close(fd);
        return {};
    }
    // Rows times columns, two bytes a cell: 25 by 80 gives 4 + 4000 = 4004.
    const std::size_t size = sizeof(head) + std::size_t{head[0]} * head[1] * 2;
    std::string cells(size, '\0');
    if (::pread(fd, cells.data(), size, 0) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return {};
    }
    return {fd, std::move(cells)};
}

void console_memory_restore(ConsoleMemory& memory) {
    if (memory.fd < 0) return;
    unsigned char head[4];
    // After a resize the kept rows would land in the wrong cells, so the write is skipped.
    if (::pread(memory.fd, head, sizeof(head), 0) == static_cast<ssize_t>(sizeof(head)) &&
        head[0] == static_cast<unsigned char>(memory.bytes[0]) &&
        head[1] == static_cast<unsigned char>(memory.bytes[1])) {
        ::pwrite(memory.fd, memory.bytes.data(), memory.bytes.size(), 0);
    }
    ::close(memory.fd);
    memory = ConsoleMemory{};
}
