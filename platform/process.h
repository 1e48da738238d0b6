// Ending the process. The hook, set once at start, gives the terminal back
// (or, in tests, records what the program left behind) before the end.
#pragma once

using ProcessEndHook = void (*)();

void process_set_end_hook(ProcessEndHook hook);
// Runs the hook, then ends the process with status 0.
[[noreturn]] void process_end();
