// The print system through libcups, loaded with dlopen on first use.
//
// Only a handful of the library's functions are used, each declared here
// from its documented signature: the library's default connection (a null
// http_t*) reaches the scheduler that CUPS_SERVER, client.conf or the
// system names. The two structures read are the documented cups_dest_t and
// cups_option_t; their enumerations (ipp_status_t, http_status_t) are ints.
//
// Every function here runs only when something is printed to a queue: each
// is marked cold, so that the linker keeps them away from the code that a
// start runs and a start pages in none of them.
#include "platform/print_system.h"

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

struct CupsOption {
    char* name;
    char* value;
};

struct CupsDest {
    char* name;
    char* instance;
    int is_default;
    int num_options;
    CupsOption* options;
};

struct Http;  // never looked into: always the library's default connection
struct Ipp;   // an IPP request or response
struct IppAttribute;

// The functions used, as the library exports them.
struct Cups {
    CupsDest* (*get_named_dest)(Http*, const char* name, const char* instance) = nullptr;
    void (*free_dests)(int count, CupsDest* dests) = nullptr;
    const char* (*get_option)(const char* name, int count, CupsOption* options) = nullptr;
    int (*last_error)() = nullptr;
    const char* (*last_error_string)() = nullptr;
    int (*create_job)(Http*, const char* queue, const char* title, int count,
                      CupsOption* options) = nullptr;
    int (*start_document)(Http*, const char* queue, int job, const char* document,
                          const char* format, int last) = nullptr;
    int (*write_request_data)(Http*, const char* bytes, std::size_t count) = nullptr;
    int (*finish_document)(Http*, const char* queue) = nullptr;
    int (*cancel_job)(Http*, const char* queue, int job, int purge) = nullptr;
    Ipp* (*new_request)(int operation) = nullptr;
    IppAttribute* (*add_string)(Ipp*, int group, int tag, const char* name, const char* language,
                                const char* value) = nullptr;
    Ipp* (*do_request)(Http*, Ipp* request, const char* resource) = nullptr;
    IppAttribute* (*find_attribute)(Ipp*, const char* name, int tag) = nullptr;
    const char* (*get_string)(IppAttribute*, int element, const char** language) = nullptr;
    void (*delete_ipp)(Ipp*) = nullptr;
};

// Values of the library's enumerations.
constexpr int http_continue = 100;
constexpr int ipp_last_success = 0x00FF;  // 0x0000 to 0x00FF: successful
constexpr int ipp_not_found = 0x0406;
constexpr int ipp_service_unavailable = 0x0502;
constexpr int ipp_not_accepting_jobs = 0x0506;
constexpr int ipp_get_printer_attributes = 0x000B;
constexpr int ipp_cups_get_default = 0x4001;
constexpr int ipp_tag_zero = 0x00;  // any value tag
constexpr int ipp_tag_operation = 0x01;
constexpr int ipp_tag_uri = 0x45;

constexpr const char* plain_text = "text/plain";
constexpr std::size_t write_chunk = 64 * 1024;

const char* library_file = "libcups.so.2";
bool load_tried = false;
bool loaded = false;
Cups cups;

template <typename Function>
[[gnu::cold]] bool bind(void* library, const char* name, Function& function) {
    void* address = ::dlsym(library, name);
    if (address == nullptr) return false;
    function = reinterpret_cast<Function>(address);
    return true;
}

// Loads the library once; false, for good, when it is missing or lacks a
// function. It is never unloaded.
[[gnu::cold]] bool load() {
    if (load_tried) return loaded;
    load_tried = true;
    void* library = ::dlopen(library_file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    Cups found;
    loaded = bind(library, "cupsGetNamedDest", found.get_named_dest) &&
             bind(library, "cupsFreeDests", found.free_dests) &&
             bind(library, "cupsGetOption", found.get_option) &&
             bind(library, "cupsLastError", found.last_error) &&
             bind(library, "cupsLastErrorString", found.last_error_string) &&
             bind(library, "cupsCreateJob", found.create_job) &&
             bind(library, "cupsStartDocument", found.start_document) &&
             bind(library, "cupsWriteRequestData", found.write_request_data) &&
             bind(library, "cupsFinishDocument", found.finish_document) &&
             bind(library, "cupsCancelJob2", found.cancel_job) &&
             bind(library, "ippNewRequest", found.new_request) &&
             bind(library, "ippAddString", found.add_string) &&
             bind(library, "cupsDoRequest", found.do_request) &&
             bind(library, "ippFindAttribute", found.find_attribute) &&
             bind(library, "ippGetString", found.get_string) &&
             bind(library, "ippDelete", found.delete_ipp);
    if (loaded) cups = found;
    return loaded;
}

// While the library talks to the scheduler, a connection that the scheduler
// closes must give a failed call, not a SIGPIPE that would end the program
// with the terminal still taken over. A SIGPIPE raised meanwhile is taken
// away unless one was already waiting.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_mask_);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~PipeSignalHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec no_wait{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &no_wait) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_mask_{};
    bool was_pending_ = false;
};

[[gnu::cold]] std::string last_reason() {
    const char* text = cups.last_error_string();
    return text != nullptr ? text : "";
}

// Whether a scheduler answers at all. The library's look-ups report a
// scheduler that is not there as a queue that is not there; a request of
// its own (the scheduler's default) tells the two apart.
[[gnu::cold]] bool scheduler_answers() {
    Ipp* response = cups.do_request(nullptr, cups.new_request(ipp_cups_get_default), "/");
    if (response != nullptr) cups.delete_ipp(response);
    return cups.last_error() != ipp_service_unavailable;
}

// The status of a failed request, from the library's last error.
[[gnu::cold]] PrintStatus failed_status() {
    switch (cups.last_error()) {
        case ipp_service_unavailable:
            return PrintStatus::no_answer;
        case ipp_not_found:
            return PrintStatus::no_queue;
        case ipp_not_accepting_jobs:
            return PrintStatus::not_accepting;
        default:
            return PrintStatus::refused;
    }
}

// The words the queue's state is given in (cupsreject -r puts its reason
// there); empty when there are none.
[[gnu::cold]] std::string state_message(const char* printer_uri) {
    if (printer_uri == nullptr) return "";
    Ipp* request = cups.new_request(ipp_get_printer_attributes);
    cups.add_string(request, ipp_tag_operation, ipp_tag_uri, "printer-uri", nullptr, printer_uri);
    Ipp* response = cups.do_request(nullptr, request, "/");
    if (response == nullptr) return "";
    std::string message;
    IppAttribute* attribute = cups.find_attribute(response, "printer-state-message", ipp_tag_zero);
    const char* text = attribute != nullptr ? cups.get_string(attribute, 0, nullptr) : nullptr;
    if (text != nullptr) message = text;
    cups.delete_ipp(response);
    return message;
}

// The queue that the environment names as the default, as lp reads it:
// LPDEST, else PRINTER unless it is "lp".
[[gnu::cold]] std::string environment_default() {
    const char* lpdest = std::getenv("LPDEST");
    if (lpdest != nullptr && *lpdest != 0) return lpdest;
    const char* printer = std::getenv("PRINTER");
    if (printer != nullptr && *printer != 0 && std::strcmp(printer, "lp") != 0) return printer;
    return "";
}

}  // namespace

[[gnu::cold]] PrintAnswer print_system_find(std::string_view queue) {
    PrintAnswer answer;
    answer.queue = std::string(queue);
    if (!load()) return answer;
    PipeSignalHeld held;
    CupsDest* dest =
        cups.get_named_dest(nullptr, queue.empty() ? nullptr : answer.queue.c_str(), nullptr);
    if (dest == nullptr) {
        answer.status = failed_status();
        answer.reason = last_reason();
        if (answer.status != PrintStatus::no_answer && !scheduler_answers()) {
            answer.status = PrintStatus::no_answer;
            answer.reason = last_reason();
        }
        if (queue.empty() && answer.status != PrintStatus::no_answer) {
            // No default at all, or a default named by the environment that
            // the scheduler does not have.
            answer.queue = environment_default();
            if (answer.queue.empty())
                answer.status = PrintStatus::no_default;
            else if (answer.status == PrintStatus::refused)
                answer.status = PrintStatus::no_queue;
        }
        return answer;
    }
    answer.queue = dest->name != nullptr ? dest->name : answer.queue;
    const char* accepting =
        cups.get_option("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting != nullptr && std::strcmp(accepting, "false") == 0) {
        answer.status = PrintStatus::not_accepting;
        answer.reason = state_message(
            cups.get_option("printer-uri-supported", dest->num_options, dest->options));
    } else {
        answer.status = PrintStatus::ok;
    }
    cups.free_dests(1, dest);
    return answer;
}

[[gnu::cold]] PrintAnswer print_system_submit(const std::string& queue, const std::string& title,
                                              const std::string& bytes) {
    PrintAnswer answer;
    answer.queue = queue;
    if (!load()) return answer;
    PipeSignalHeld held;
    const int job = cups.create_job(nullptr, queue.c_str(), title.c_str(), 0, nullptr);
    if (job <= 0) {
        answer.status = failed_status();
        answer.reason = last_reason();
        if (answer.status == PrintStatus::refused && !scheduler_answers())
            answer.status = PrintStatus::no_answer;
        return answer;
    }
    bool sent = cups.start_document(nullptr, queue.c_str(), job, title.c_str(), plain_text, 1) ==
                http_continue;
    for (std::size_t at = 0; sent && at < bytes.size(); at += write_chunk) {
        const std::size_t count = std::min(write_chunk, bytes.size() - at);
        sent = cups.write_request_data(nullptr, bytes.data() + at, count) == http_continue;
    }
    // The document is finished in any case: that ends the request the
    // library has open, and its status says why a write failed.
    const int finished = cups.finish_document(nullptr, queue.c_str());
    if (!sent || finished > ipp_last_success) {
        answer.status = failed_status();
        answer.reason = last_reason();
        cups.cancel_job(nullptr, queue.c_str(), job, 1);
        return answer;
    }
    answer.status = PrintStatus::ok;
    answer.job = job;
    return answer;
}

bool print_system_loaded() {
    return loaded;
}

[[gnu::cold]] void print_system_use_library(const char* file) {
    library_file = file;
    load_tried = false;
    loaded = false;
}
