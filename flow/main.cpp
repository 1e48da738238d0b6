// The program's entry: answer --help and --version, or take over the
// terminal, which says itself what is missing when there is none to run in,
// and hand control to the program driver with the files named.
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/device.h"
#include "console/safe_text.h"
#include "console/terminal.h"
#include "console/window.h"
#include "flow/command_line.h"
#include "flow/driver.h"
#include "platform/devices.h"
#include "platform/midi_port.h"
#include "platform/process.h"
#include "platform/stream.h"
#include "ui/desktop.h"

namespace {

// Gives the terminal back, then tells on standard error the whole text of
// every message that the bar showed cut. Takes no memory: the end after an
// allocation that failed comes here too.
void give_terminal_back() {
    terminal_stop();
    static constexpr char prefix[] = "vellumtone: ";
    static constexpr char line_end[] = "\n";
    for (const std::string& text : messages_cut_short()) {
        iovec parts[3] = {{const_cast<char*>(prefix), sizeof(prefix) - 1},
                          {const_cast<char*>(text.data()), text.size()},
                          {const_cast<char*>(line_end), 1}};
        if (::writev(STDERR_FILENO, parts, 3) < 0) break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Out of memory anywhere gives the terminal back first, then says so.
    process_end_when_out_of_memory("vellumtone: out of memory\n");
    const CommandLine line =
        parse_command_line(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    switch (line.action) {
        case CommandLine::Action::help:
            std::fputs(help_text, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLine::Action::version:
            std::fputs(version_text, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLine::Action::usage_error: {
            // The option may be a file's name that a pattern brought
            // (vellumtone *): on a terminal its control bytes show as glyphs
            // instead of acting on it.
            std::string problem;
            if (::isatty(STDERR_FILENO) == 1)
                append_name_for_terminal(problem, line.problem);
            else
                problem = line.problem;
            std::fprintf(stderr, "vellumtone: %s\n%s", problem.c_str(), usage_line);
            return 2;
        }
        case CommandLine::Action::run:
            break;
    }
    con_reset();
    // The devices files are read once, at start; their mistakes are told
    // once the screen is up.
    const std::vector<std::string> device_mistakes = devices_load();
    if (terminal_start() != 0) return 1;
    con_attach_device(terminal_device());
    process_set_end_hook(give_terminal_back);
    terminal_set_shutdown(end_program);
    stream_set_waiter(terminal_wait_for_stream);
    terminal_set_wait_notice({show_waiting_bar, hide_waiting_bar});
    midi_set_waiter(terminal_wait_for_midi);
    run_program(device_mistakes, line.files);
}
