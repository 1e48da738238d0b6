// A run to a print queue: collected in a memory text stream (the same line
// feed translation as a print file), found and sent through the print
// system, and the messages that tell the user where it went. What runs only
// for a queue is marked cold, kept away from the code that a start runs.
#include "output/print_job.h"

#include "console/cp437.h"
#include "console/utf8.h"
#include "platform/print_system.h"
#include "platform/stream.h"

namespace {

// The stream of the run being collected and the queue it goes to.
const Stream* job_stream = nullptr;
std::string job_queue;

// The print system takes names of up to 255 bytes.
constexpr std::size_t title_limit = 255;
// A queue name in a message bar is cut to this many characters.
constexpr std::size_t shown_queue_limit = 24;

// A file name as text: its UTF-8 as it stands, every control character
// (C0, DEL and C1) and every byte that is not UTF-8 as "?".
[[gnu::cold]] void append_file_name(std::string& out, std::string_view name) {
    for (const char32_t c : utf8_decode(name)) {
        const bool control = c < ' ' || (c >= 0x7F && c < 0xA0);
        const bool not_utf8 = c >= 0xDC80 && c <= 0xDCFF;  // a byte kept as it was
        if (control || not_utf8)
            out += '?';
        else
            utf8_append(out, c);
    }
}

// Cuts a title to the print system's limit, at the start of a character.
[[gnu::cold]] void cut_title(std::string& title) {
    if (title.size() <= title_limit) return;
    std::size_t end = title_limit;
    while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
    title.resize(end);
}

[[gnu::cold]] std::string count_text(int count, const char* kind) {
    return std::to_string(count) + " " + kind + (count == 1 ? "" : "s");
}

// A message as it may be shown: the scheduler's words may hold anything,
// and a control byte shows as "?".
[[gnu::cold]] std::string fit(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) c = '?';
    return text;
}

}  // namespace

[[gnu::cold]] Stream* print_job_open(const char* queue, std::string& problem) {
    problem.clear();
    const PrintAnswer answer = print_system_find(queue != nullptr ? queue : "");
    if (answer.status != PrintStatus::ok) {
        problem = print_job_message(answer, true);
        return nullptr;
    }
    Stream* stream = stream_open_memory_write();
    if (stream == nullptr) {
        problem = "Could not access the printer";
        return nullptr;
    }
    job_stream = stream;
    job_queue = answer.queue;
    return stream;
}

bool print_job_collects(const Stream* stream) {
    return stream != nullptr && stream == job_stream;
}

[[gnu::cold]] bool print_job_send(Stream* stream, const std::string& title, std::string& message) {
    const std::string bytes = stream_memory_contents(stream);
    stream_close(stream);
    job_stream = nullptr;
    const PrintAnswer answer = print_system_submit(job_queue, title, bytes);
    message = print_job_message(answer, true);
    return answer.status == PrintStatus::ok;
}

[[gnu::cold]] std::string print_job_title(std::string_view file, int singles, int multis,
                                          std::string_view only_name) {
    const std::size_t slash = file.rfind('/');
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    std::string title;
    append_file_name(title, file);
    title += ": ";
    while (!only_name.empty() && (only_name.back() == ' ' || only_name.back() == 0))
        only_name.remove_suffix(1);
    if (singles + multis == 1 && !only_name.empty()) {
        for (char c : only_name) {
            const auto byte = static_cast<unsigned char>(c);
            utf8_append(title, byte >= ' ' && byte < 0x7F ? byte : cp437_to_unicode(byte));
        }
    } else if (multis == 0) {
        title += count_text(singles, "single");
    } else if (singles == 0) {
        title += count_text(multis, "multi");
    } else {
        title += count_text(singles, "single") + ", " + count_text(multis, "multi");
    }
    cut_title(title);
    return title;
}

[[gnu::cold]] std::string print_job_message(const PrintAnswer& answer, bool for_bar) {
    std::string queue = answer.queue;
    if (for_bar && queue.size() > shown_queue_limit)
        queue = queue.substr(0, shown_queue_limit - 3) + "...";
    const std::string to_queue = "Could not print to " + queue + ": ";
    const std::string printer = "Could not access the printer";
    switch (answer.status) {
        case PrintStatus::ok:
            return fit("Sent to " + queue + " as job " + std::to_string(answer.job));
        case PrintStatus::no_library:
            // LPT1 without a queue named says what it always said, and why.
            return fit((queue.empty() ? printer + ": " : to_queue) + "libcups is not installed");
        case PrintStatus::no_answer:
            return fit((queue.empty() ? printer + ": " : to_queue) +
                       "the print system does not answer");
        case PrintStatus::no_default:
            return fit(printer + ": the print system has no default printer");
        case PrintStatus::no_queue:
            return fit(to_queue + "the print system has no such queue");
        case PrintStatus::not_accepting:
            return fit(to_queue + "it rejects jobs" +
                       (answer.reason.empty() ? std::string() : " (" + answer.reason + ")"));
        case PrintStatus::refused:
            break;
    }
    return fit(to_queue + (answer.reason.empty() ? "the job was refused" : answer.reason));
}
