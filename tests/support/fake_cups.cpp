// A stand-in for libcups, loaded by the print system in place of the real
// library: one queue, "Fake", the default, that takes jobs; what a job sends
// is written to the file FAKE_CUPS_SPOOL names, its title to the same name
// with ".title". FAKE_CUPS=refuse makes it refuse every job, as a scheduler
// refuses one that the user may not print. Only the functions and values the
// program uses, with the signatures it declares for them.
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

char queue_name[] = "Fake";
char accepting_name[] = "printer-is-accepting-jobs";
char accepting_value[] = "true";
Option options[] = {{accepting_name, accepting_value}};
Dest fake_dest = {queue_name, nullptr, 1, 1, options};

bool refuses() {
    const char* mode = std::getenv("FAKE_CUPS");
    return mode != nullptr && std::strcmp(mode, "refuse") == 0;
}

}  // namespace

extern "C" {

Dest* cupsGetNamedDest(void*, const char* name, const char*) {
    if (name == nullptr || std::strcmp(name, "Fake") == 0) return &fake_dest;
    last_error = 0x0406;
    last_error_text = "The printer or class does not exist.";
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
    if (refuses()) {
        last_error = 0x0401;
        last_error_text = "Forbidden";
        return 0;
    }
    title = job_title;
    document.clear();
    return 42;
}
int cupsStartDocument(void*, const char*, int, const char*, const char* format, int) {
    return std::strcmp(format, "text/plain") == 0 ? 100 : 400;
}
int cupsWriteRequestData(void*, const char* bytes, std::size_t count) {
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
    last_error = 0;
    return 0;
}
int cupsCancelJob2(void*, const char*, int, int) {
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
