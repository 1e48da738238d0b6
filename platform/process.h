// Ending the process. The hook, set once at start, gives the terminal back
// (or, in tests, records what the program left behind) before the end.
#pragma once

using ProcessEndHook = void (*)();

void process_set_end_hook(ProcessEndHook hook);
// The status the process ends with: 0 unless an end asked for by a signal
// set 128 + its number, the shell's convention.
void process_set_status(int status);
// Runs the hook, then ends the process with the status set.
[[noreturn]] void process_end();
