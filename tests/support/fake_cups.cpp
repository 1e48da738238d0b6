// A stand-in for libcups, loaded by the print system in place of the real
// library: one queue, "Fake", the default, that takes jobs; what a job sends
// is written to the file FAKE_CUPS_SPOOL names, its title to the same name
// with ".title", and the number of a job cancelled to the same name with
// ".cancelled". FAKE_CUPS names what goes wrong:
//   refuse       every job is refused, as a scheduler refuses one that the
//                user may not print;
//   no-default   there is no default destination (Fake is still there by
//                name), as the library tells it;
//   write-fails  the first write of a job's document fails (the connection
//                broke), though the document's end is then answered as
//                accepted;
//   finish-fails the whole document is written but the scheduler's answer to
//                its end is a failure.
// Only the functions and values the program uses, with the signatures it
// declares for them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Option {
    char* name;
    char* value;
};
struct Dest {
    char* name;
    char* instance;
    int is_default;
    int num_options;
    Option* options;
};

int last_error = 0;
const char* last_error_text = "";
std::string document;
std::string title;
int writes = 0;  // of the job's document

char queue_name[] = "Fake";
char accepting_name[] = "printer-is-accepting-jobs";
char accepting_value[] = "true";
Option options[] = {{accepting_name, accepting_value}};
Dest fake_dest = {queue_name, nullptr, 1, 1, options};

bool mode_is(const char* name) {
    const char* mode = std::getenv("FAKE_CUPS");
    return mode != nullptr && std::strcmp(mode, name) == 0;
}

void fail(int error, const char* text) {
    last_error = error;
    last_error_text = text;
}

std::string spool_path(const char* suffix) {
    const char* spool = std::getenv("FAKE_CUPS_SPOOL");
    return spool != nullptr ? std::string(spool) + suffix : std::string();
}

}  // namespace

extern "C" {

Dest* cupsGetNamedDest(void*, const char* name, const char*) {
    if (name == nullptr && mode_is("no-default")) {
        fail(0x0406, "No default destination.");
        return nullptr;
    }
    if (name == nullptr || std::strcmp(name, "Fake") == 0) return &fake_dest;
    fail(0x0406, "The printer or class does not exist.");
    return nullptr;
}
void cupsFreeDests(int, Dest*) {}
const char* cupsGetOption(const char* name, int count, Option* list) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(list[i].name, name) == 0) return list[i].value;
    return nullptr;
}
int cupsLastError() {
    return last_error;
}
const char* cupsLastErrorString() {
    return last_error_text;
}
int cupsCreateJob(void*, const char*, const char* job_title, int, Option*) {
    if (mode_is("refuse")) {
        fail(0x0401, "Forbidden");
        return 0;
    }
    title = job_title;
    document.clear();
    writes = 0;
    return 42;
}
int cupsStartDocument(void*, const char*, int, const char*, const char* format, int) {
    return std::strcmp(format, "text/plain") == 0 ? 100 : 400;
}
int cupsWriteRequestData(void*, const char* bytes, std::size_t count) {
    if (writes++ == 0 && mode_is("write-fails")) {
        fail(0x0500, "Broken pipe");
        return -1;  // HTTP_STATUS_ERROR
    }
    document.append(bytes, count);
    return 100;
}
int cupsFinishDocument(void*, const char*) {
    const char* spool = std::getenv("FAKE_CUPS_SPOOL");
    if (spool == nullptr) return 0x0500;
    FILE* out = std::fopen(spool, "wb");
    FILE* title_out = std::fopen((std::string(spool) + ".title").c_str(), "wb");
    if (out == nullptr || title_out == nullptr) return 0x0500;
    std::fwrite(document.data(), 1, document.size(), out);
    std::fwrite(title.data(), 1, title.size(), title_out);
    std::fclose(out);
    std::fclose(title_out);
    if (mode_is("finish-fails")) {
        fail(0x0500, "Internal Server Error");
        return 0x0500;
    }
    if (!mode_is("write-fails")) last_error = 0;
    return 0;
}
int cupsCancelJob2(void*, const char*, int job, int) {
    if (FILE* out = std::fopen(spool_path(".cancelled").c_str(), "wb")) {
        std::fprintf(out, "%d", job);
        std::fclose(out);
    }
    return 0;
}
void* ippNewRequest(int) {
    return nullptr;
}
void* ippAddString(void*, int, int, const char*, const char*, const char*) {
    return nullptr;
}
void* cupsDoRequest(void*, void*, const char*) {
    return nullptr;
}
void* ippFindAttribute(void*, const char*, int) {
    return nullptr;
}
const char* ippGetString(void*, int, const char**) {
    return nullptr;
}
void ippDelete(void*) {}
}
