#include "platform/process.h"

#include <unistd.h>

namespace {
ProcessEndHook end_hook = nullptr;
}

void process_set_end_hook(ProcessEndHook hook) {
    end_hook = hook;
}

void process_end() {
    if (end_hook != nullptr) end_hook();
    _exit(0);
}
