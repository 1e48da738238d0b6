// The print system: CUPS, reached through its own library, libcups. The
// library is loaded the first time a queue is needed, never at start, so
// that a run that prints nothing costs nothing and the program runs where
// libcups is not installed (then there are simply no queues).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class PrintStatus : std::uint8_t {
    ok,             // the queue is there and takes jobs; or the job was accepted
    no_library,     // libcups is not installed (or is not one this program knows)
    no_answer,      // no scheduler answers
    no_queue,       // the queue named does not exist
    no_default,     // no queue was named and the print system has no default
    not_accepting,  // the queue rejects jobs (cupsreject)
    refused,        // the scheduler refused the request or the job
};

// What the print system answered. `queue` is the queue asked for, or the
// default destination once known; `reason` the scheduler's words, when it
// gave any; `job` the number of an accepted job.
struct PrintAnswer {
    PrintStatus status = PrintStatus::no_library;
    std::string queue;
    std::string reason;
    int job = 0;
};

// Finds the queue named, or, for an empty name, the default destination as
// `lp` picks it: LPDEST, then PRINTER, then the user's and the system's
// lpoptions default, then the scheduler's default. Ok only when the queue
// exists and accepts jobs.
PrintAnswer print_system_find(std::string_view queue);
// Sends the bytes to the queue as one plain-text job with the title given.
// Ok with the job's number when the scheduler accepted the whole document.
PrintAnswer print_system_submit(const std::string& queue, const std::string& title,
                                const std::string& bytes);
// Whether the library has been loaded in this process (for tests: a start
// without printing must not load it).
bool print_system_loaded();
// Loads this file instead of libcups on the next use (tests: a library that
// is not there).
void print_system_use_library(const char* file);
