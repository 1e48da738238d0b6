// Ending the process. The hook, set once at start, gives the terminal back
// (or, in tests, records what the program left behind) before the end.
#pragma once

using ProcessEndHook = void (*)();

void process_set_end_hook(ProcessEndHook hook);
// The status the process ends with: 0 unless an end asked for by a signal
// set 128 + its number, the shell's convention.
void process_set_status(int status);
// From now on an allocation that fails ends the process as a fatal error
// does: the hook first, then the message (a whole line) on standard error,
// status 1.
void process_end_when_out_of_memory(const char* message);
// Runs the hook, then ends the process with the status set.
[[noreturn]] void process_end();
