/*
 * Keeps one hook and one status for the process's end.
 */
#include "platform/process.h"

#include <unistd.h>

namespace {
ProcessEndHook end_hook = nullptr;
int end_status = 0;
}  // namespace

void process_set_end_hook(ProcessEndHook hook) {
    end_hook = hook;
}

void process_set_status(int status) {
    end_status = status;
}

void process_end() {
    if (end_hook != nullptr) end_hook();
    // Skips atexit handlers and stdio flushing.
    _exit(end_status);
}
