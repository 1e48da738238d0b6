#include "platform/process.h"

#include <unistd.h>

#include <cstring>
#include <new>

namespace {
ProcessEndHook end_hook = nullptr;
int end_status = 0;
const char* out_of_memory_text = nullptr;
// Memory kept back at start and given up when an allocation fails, so that
// the end hook has some to give the terminal back with.
char* memory_reserve = nullptr;
constexpr std::size_t memory_reserve_size = 256 * 1024;

void on_out_of_memory() {
    std::set_new_handler(nullptr);
    delete[] memory_reserve;
    memory_reserve = nullptr;
    if (end_hook != nullptr) end_hook();
    const ssize_t written =
        ::write(STDERR_FILENO, out_of_memory_text, std::strlen(out_of_memory_text));
    static_cast<void>(written);
    _exit(1);
}
}  // namespace

void process_set_end_hook(ProcessEndHook hook) {
    end_hook = hook;
}

void process_set_status(int status) {
    end_status = status;
}

void process_end_when_out_of_memory(const char* message) {
    out_of_memory_text = message;
    if (memory_reserve == nullptr) memory_reserve = new (std::nothrow) char[memory_reserve_size];
    std::set_new_handler(on_out_of_memory);
}

void process_end() {
    if (end_hook != nullptr) end_hook();
    // Skips atexit handlers and stdio flushing.
    _exit(end_status);
}
