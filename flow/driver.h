// The program's life: start-up, banner, file prompt, record loop.
#pragma once

#include <string>
#include <vector>

// The whole run; never returns. The start messages (mistakes in the devices
// files) are shown one by one before the banner. Dump files named (on the
// command line) are opened in turn as if typed at the prompt, without the
// banner; with none, the prompt asks for one.
[[noreturn]] void run_program(const std::vector<std::string>& start_messages = {},
                              const std::vector<std::string>& dump_files = {});
void show_banner();
