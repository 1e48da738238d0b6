// What a Linux virtual console shows, read from its /dev/vcsaN device (a
// four-byte head of size and cursor place, then character and attribute for
// every cell), which the program keeps
// from its start and puts back at its end where the user may read and write
// it: the console has no alternate screen to give the user's screen back.
#pragma once

#include <string>

// The kept screen, and the console's memory open to put it back.
struct ConsoleMemory {
    int fd = -1;
    std::string bytes;
};

// The screen memory's path of the terminal named `tty_name` ("/dev/tty3"
// gives "/dev/vcsa3"); empty where it is no Linux console.
std::string console_memory_path(const char* tty_name);

// Keeps the screen of the Linux console on `terminal_fd`, if it is one and
// its memory can be read and written; else nothing is kept.
ConsoleMemory console_memory_save(int terminal_fd);

// Puts the kept screen and cursor back, if the console still has its size,
// and closes the memory.
void console_memory_restore(ConsoleMemory& memory);
