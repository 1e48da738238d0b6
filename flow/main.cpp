// The program's entry: take over the terminal, which says itself what is
// missing when there is none to run in, and hand control to the program
// driver.
#include "console/console.h"
#include "console/device.h"
#include "console/terminal.h"
#include "flow/driver.h"
#include "platform/devices.h"
#include "platform/process.h"
#include "platform/stream.h"

int main() {
    con_reset();
    // The devices files are read once, at start; their mistakes are told
    // once the screen is up.
    const std::vector<std::string> device_mistakes = devices_load();
    if (terminal_start() != 0) return 1;
    con_attach_device(terminal_device());
    process_set_end_hook(terminal_stop);
    terminal_set_shutdown(end_program);
    stream_set_waiter(terminal_wait_for_stream);
    run_program(device_mistakes);
}
