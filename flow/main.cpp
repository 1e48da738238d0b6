// The program's entry: check that there is a terminal to run in, take it
// over, and hand control to the program driver.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/device.h"
#include "console/terminal.h"
#include "flow/driver.h"
#include "platform/process.h"

namespace {

// Says what is missing for the program to run, or returns false when
// nothing is.
bool terminal_missing() {
    const char* problem = nullptr;
    const char* type = std::getenv("TERM");
    if (!::isatty(STDIN_FILENO)) {
        problem = "standard input is not a terminal; start Vellumtone from a terminal window.";
    } else if (!::isatty(STDOUT_FILENO)) {
        problem = "standard output is not a terminal; Vellumtone shows its screen there.";
    } else if (type == nullptr || type[0] == '\0') {
        problem = "TERM is not set; set it to the type of your terminal (such as xterm-256color).";
    } else if (std::strcmp(type, "dumb") == 0) {
        problem =
            "the terminal type \"dumb\" cannot show a full screen; set TERM to the type of your "
            "terminal.";
    }
    if (problem == nullptr) return false;
    std::fprintf(stderr, "vellumtone: %s\n", problem);
    return true;
}

// The user's locale; where its character set is not UTF-8, the built-in
// UTF-8 one for the characters only, so that the screen's glyphs can be
// shown. Without it the terminal backend uses plainer glyphs.
void choose_locale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "");
}

}  // namespace

int main() {
    if (terminal_missing()) return 1;
    choose_locale();
    con_reset();
    if (terminal_start() != 0) return 1;
    con_attach_device(terminal_device());
    process_set_end_hook(terminal_stop);
    terminal_set_shutdown(end_program);
    run_program();
}
