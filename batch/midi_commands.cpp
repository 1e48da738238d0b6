// The MIDI commands of vellumtone-sheets. Each opens the port, finds the
// instrument's channel where asked to (--channel auto, the default), and
// talks through the K1 layer of midi/. A signal to end (Ctrl-C) cancels the
// conversation where it is: a receive leaves its file as it was, a send
// stops between pieces and says where the backup is.
//
// Exit status: 0 when all went well (for --diff: the same), 1 when the
// instrument did not answer, a reply kept failing, a dump was not stored or
// a file could not be read or written (for --diff: the two differ; 2 on
// trouble), 2 for a bad option, 128 + the signal when cancelled.
#include "batch/midi_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "batch/messages.h"
#include "batch/patches.h"
#include "batch/tools.h"
#include "console/safe_text.h"
#include "dumpfile/dump_parts.h"
#include "midi/k1_exchange.h"
#include "midi/k1_messages.h"
#include "platform/devices.h"
#include "platform/file_write.h"
#include "platform/midi_port.h"
#include "platform/stream.h"

namespace {

constexpr const char* program = "vellumtone-sheets: ";
constexpr int exit_failed = 1;

// Progress on standard error: on a terminal one line per message, rewritten
// as its bytes come and go; elsewhere one line per message when it is done.
class Progress {
public:
    Progress() : terminal_(::isatty(STDERR_FILENO) == 1) {}

    void start(const std::string& what) {
        what_ = what;
        shown_ = 0;
    }
    void bytes(std::size_t done, std::size_t total) {
        if (!terminal_) return;
        show(what_ + ": " + byte_count_text(done) + " of " + byte_count_text(total) + " bytes");
    }
    // Ends the message's line with `result`.
    void done(const std::string& result) {
        const std::string line = what_ + ": " + result;
        if (terminal_) {
            show(line);
            std::fputs("\n", stderr);
            shown_ = 0;
        } else {
            print_error(line);
        }
    }
    // Ends a line being rewritten before another message.
    void interrupt() {
        if (terminal_ && shown_ > 0) std::fputs("\n", stderr);
        shown_ = 0;
    }

private:
    bool terminal_;
    std::string what_;
    std::size_t shown_ = 0;

    void show(const std::string& text) {
        std::string line = "\r";
        append_name_for_terminal(line, text);
        const std::size_t width = text.size();
        if (width < shown_) line.append(shown_ - width, ' ');
        shown_ = width;
        std::fputs(line.c_str(), stderr);
        std::fflush(stderr);
    }
};

// The port the options name, else the devices file's, else the first there
// is; null with the reason told.
MidiPort* open_port(const BatchOptions& options) {
    std::string name = options.midi.port;
    if (!options.midi.port_given) {
        for (const std::string& mistake : devices_load()) print_error(program + mistake);
        name = devices_midi_port();
    }
    if (name.empty()) {
        const std::vector<MidiPortEntry> ports = midi_ports_list();
        if (ports.empty()) {
            print_error(
                std::string(program) +
                "no MIDI port found: plug in the MIDI interface, or name a port with --port "
                "(or MIDI = ... in the devices file)");
            return nullptr;
        }
        name = ports.front().path;
    }
    std::string path, error;
    if (!midi_port_find(name, path, error)) {
        print_error(program + error);
        return nullptr;
    }
    MidiPort* port = midi_port_open(path, error);
    if (port == nullptr) print_error(program + error);
    return port;
}

int cancelled_status() {
    const int signal = midi_cancel_signal();
    return 128 + (signal != 0 ? signal : 2);
}

std::string channel_words(const K1Exchange& x) {
    return "channel " + std::to_string(x.channel + 1);
}

// The conversation: its port, its exchange and the progress shown.
struct Session {
    MidiPort* port = nullptr;
    K1Exchange exchange;
    Progress progress;

    ~Session() { midi_port_close(port); }
};

// The conversation's start: the port open, the pace set, the channel known.
// Returns 0 to go on, else the exit status (the reason told).
int start_session(const BatchOptions& options, Session& s) {
    midi_cancel_on_signals();
    std::string error;
    // The options' check has found the pace right.
    s.exchange.pace = midi_run_pace();
    if (!options.midi.pace.empty()) parse_pace(options.midi.pace, s.exchange.pace, error);
    s.port = open_port(options);
    if (s.port == nullptr) return exit_failed;
    K1Exchange& x = s.exchange;
    x.port = s.port;
    x.timing = midi_run_timing();
    x.tell = [&s](const std::string& text) {
        s.progress.interrupt();
        print_error(text);
    };
    x.progress = [&s](std::size_t done, std::size_t total) { s.progress.bytes(done, total); };
    const int channel = parse_midi_channel(options.midi.channel);
    if (channel >= 0) {
        x.channel = static_cast<std::uint8_t>(channel);
        return 0;
    }
    std::uint8_t found = 0;
    switch (k1_find_channel(x, found)) {
        case ExchangeResult::ok:
            print_error(std::string(program) + "the K1 answers on " + channel_words(x));
            return 0;
        case ExchangeResult::cancelled:
            print_error(std::string(program) + "interrupted");
            return cancelled_status();
        case ExchangeResult::failed:
            print_error(program + x.why);
            return exit_failed;
        default:
            print_error(program + ("no answer on any channel from " + midi_port_path(s.port) +
                                   ": " + no_answer_hint));
            return exit_failed;
    }
}

// Tells why a request got no good reply; returns the exit status.
int fetch_failure(Session& s, ExchangeResult result, const std::string& left) {
    s.progress.interrupt();
    const K1Exchange& x = s.exchange;
    std::string text;
    switch (result) {
        case ExchangeResult::cancelled:
            print_error(program + ("interrupted; " + left));
            return cancelled_status();
        case ExchangeResult::no_card:
            text = "no card answered: is a card in the K1's card slot?";
            break;
        case ExchangeResult::no_answer:
            text = "no answer from the K1 on " + midi_port_path(s.port) + ", " + channel_words(x) +
                   ": " + no_answer_hint;
            break;
        default:
            text = x.why;
            break;
    }
    print_error(program + text + "; " + left);
    return exit_failed;
}

// Asks for each request in turn, the replies joined in `bytes`; 0 or the
// exit status with the reason told.
int fetch_all(Session& s, const std::vector<K1Request>& requests, MidiBytes& bytes,
              const std::string& left) {
    for (const K1Request& request : requests) {
        s.progress.start(k1_request_name(request));
        MidiBytes reply;
        const ExchangeResult result = k1_fetch(s.exchange, request, reply);
        if (result != ExchangeResult::ok) return fetch_failure(s, result, left);
        s.progress.done(byte_count_text(reply.size()) + " bytes");
        bytes.insert(bytes.end(), reply.begin(), reply.end());
    }
    return 0;
}

std::vector<std::uint8_t> memories_of(const std::string& memory) {
    if (memory == "card") return {k1_memory_card};
    if (memory == "both") return {k1_memory_internal, k1_memory_card};
    return {k1_memory_internal};
}

// --receive: the blocks in order (singles I, singles i, multis; internal
// then card), or the patches --only names one by one.
int receive(const BatchOptions& options) {
    OnlyChoice only;
    std::string error;
    if (!options.midi.only.empty()) parse_only(options.midi.only, only, error);
    if (options.midi.only.empty())
        for (bool& chosen : only.patches) chosen = true;
    // A dump goes into a file: a device named by -o (the MIDI port itself
    // among them) would get the dump's bytes.
    struct stat st;
    if (::stat(options.output.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
        print_error(program + options.output + ": is a device; name a file to receive into");
        return exit_failed;
    }
    Session s;
    if (const int status = start_session(options, s); status != 0) return status;
    std::vector<K1Request> requests;
    for (std::uint8_t memory : memories_of(options.midi.memory)) {
        if (only.whole_blocks) {
            for (std::uint8_t block : k1_memory_blocks)
                if (only.patches[k1_patch_of_slot(block, 0)])
                    requests.push_back({true, s.exchange.channel, memory, block});
        } else {
            for (int n = 0; n < k1_patch_numbers; ++n)
                if (only.patches[n])
                    requests.push_back(
                        {false, s.exchange.channel, memory, static_cast<std::uint8_t>(n)});
        }
    }
    MidiBytes bytes;
    const std::string left = options.output + " left as it was";
    if (const int status = fetch_all(s, requests, bytes, left); status != 0) return status;
    if (!write_output_file(options.output, bytes, error)) {
        print_error(program + output_file_name(options.output) +
                    ": could not be written: " + error);
        return exit_failed;
    }
    print_error(std::string(program) + "wrote " + output_file_name(options.output) + ": " +
                byte_count_text(bytes.size()) + " bytes");
    return 0;
}

// What a send puts into the instrument: each dump and the request that
// receives what it overwrites.
struct Outgoing {
    MidiBytes dump;
    K1Request overwritten;
};

FileReporter quiet_reporter() {
    FileReporter reporter;
    reporter.message = print_error;
    reporter.skipped = [](const std::string& name, const SkippedPart& part) {
        print_error(name + ": byte " + std::to_string(part.offset) + ": " + part_text(part));
    };
    return reporter;
}

// The memory of a record: --memory, else its head's byte 6.
bool record_memory(const BatchOptions& options, const LoadedPatch& p, std::uint8_t& memory,
                   const std::string& where) {
    if (options.midi.memory == "internal")
        memory = k1_memory_internal;
    else if (options.midi.memory == "card")
        memory = k1_memory_card;
    else
        memory = p.head[6];
    if (memory <= k1_memory_card) return true;
    print_error(program + where +
                ": the memory byte is neither internal (00) nor card (01); choose one "
                "with --memory");
    return false;
}

// The K1 place of a record: a block selector that fits its patches, or a
// patch number of its kind.
bool record_place(const LoadedPatch& p, const std::string& where) {
    const std::uint8_t number = p.head[head_number];
    bool right;
    if (p.is_bank())
        right = p.is_multi() ? number == k1_block_multis
                             : number == k1_block_singles_upper || number == k1_block_singles_lower;
    else
        right = p.is_multi() ? number >= k1_first_multi && number < k1_patch_numbers
                             : number < k1_first_multi;
    if (!right)
        print_error(program + where + ": no place in the K1 fits its patch number or block");
    return right;
}

// The records of a file as the patches of one record after another.
std::vector<std::vector<const LoadedPatch*>> records_of(const PatchSet& set) {
    std::vector<std::vector<const LoadedPatch*>> records;
    for (const LoadedPatch& p : set.patches) {
        if (records.empty() || records.back().front()->record != p.record) records.emplace_back();
        records.back().push_back(&p);
    }
    return records;
}

// The dumps of a file's records for the channel: each record whole, or with
// --select the chosen patches of a bank as one-patch dumps. False with the
// reason told.
bool outgoing_of(const BatchOptions& options, const PatchSet& set, std::uint8_t channel,
                 std::vector<Outgoing>& out) {
    for (const auto& record : records_of(set)) {
        const LoadedPatch& first = *record.front();
        const std::string where = set.files.front() + ": record " + std::to_string(first.record);
        std::uint8_t memory;
        if (!record_memory(options, first, memory, where) || !record_place(first, where))
            return false;
        const std::uint8_t number = first.head[head_number];
        if (first.is_bank() && options.select_given) {
            for (const LoadedPatch* p : record)
                if (options.slots[p->slot] != 0) {
                    const int patch = k1_patch_of_slot(number, p->slot);
                    out.push_back({k1_patch_dump(channel, memory, patch, p->data()),
                                   {false, channel, memory, static_cast<std::uint8_t>(patch)}});
                }
            continue;
        }
        MidiBytes dump(first.head.begin(), first.head.end());
        for (const LoadedPatch* p : record)
            dump.insert(dump.end(), p->data().begin(), p->data().end());
        dump.push_back(sysex_end);
        out.push_back(
            {k1_dump_for(dump, channel, memory), {first.is_bank(), channel, memory, number}});
    }
    return true;
}

// "FILE.before-send-2027-01-03-101500.syx"; a second backup in the same
// second gets "-2" after the time, and so on.
std::string backup_name(const std::string& file, const std::string& stamp, int count) {
    std::string name = file + ".before-send-" + stamp;
    if (count > 1) name.append("-").append(std::to_string(count));
    return name.append(".syx");
}

// Writes the backup under the first of its names that is free; false with
// the reason in `error` and `number`.
bool write_backup(const std::string& file, const std::string& stamp, const MidiBytes& bytes,
                  std::string& written, std::string& error, int& number) {
    for (int count = 1; count < 100; ++count) {
        written = backup_name(file, stamp, count);
        if (file_write_new(written, bytes, error, number)) return true;
        if (number != EEXIST) return false;
    }
    return false;
}

// Keeps the backup beside FILE, or in the current folder where FILE's cannot
// be written; the path written, or empty with the reason told.
std::string keep_backup(const std::string& sent, const MidiBytes& bytes) {
    // Standard input has no folder, and "-..." would read as an option.
    const std::string file = sent == "-" ? "standard-input" : sent;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d-%H%M%S", &local);
    std::string beside, error;
    int number = 0;
    if (write_backup(file, stamp, bytes, beside, error, number)) return beside;
    const std::size_t slash = file.rfind('/');
    if (slash != std::string::npos) {
        std::string here, second;
        if (write_backup(file.substr(slash + 1), stamp, bytes, here, second, number)) return here;
        error += "; in the current folder: " + second;
    }
    print_error(program + ("the backup " + beside + " could not be written: " + error +
                           "; nothing was sent"));
    return "";
}

std::string answer_text(WriteAnswer answer, std::uint8_t memory, const MidiBytes& bytes) {
    switch (answer) {
        case WriteAnswer::complete:
            return "complete";
        case WriteAnswer::error:
            return "write error: the K1 could not store it (sent too fast? try a slower --pace)";
        case WriteAnswer::protect_on:
            return memory == k1_memory_card ? "write protected: turn CARD PROTECT off on the K1"
                                            : "write protected: turn INT PROTECT off on the K1";
        case WriteAnswer::no_card:
            return "no card: put a card in the K1's card slot";
        default:
            return "an unknown reply: " + hex_bytes(bytes);
    }
}

int send(const BatchOptions& options) {
    const std::string& file = options.files.front();
    PatchSet set;
    const FileReporter reporter = quiet_reporter();
    if (load_patches(file, set, &reporter) == LoadResult::failed) return exit_failed;
    Session s;
    if (const int status = start_session(options, s); status != 0) return status;
    std::vector<Outgoing> outgoing;
    if (!outgoing_of(options, set, s.exchange.channel, outgoing)) return exit_failed;
    if (outgoing.empty()) {
        print_error(std::string(program) + "--select chose no patch of " + set.files.front() +
                    "; nothing sent");
        return exit_failed;
    }

    std::string backup;
    if (!options.midi.no_backup) {
        std::vector<K1Request> requests;
        for (const Outgoing& o : outgoing) requests.push_back(o.overwritten);
        MidiBytes bytes;
        if (const int status = fetch_all(s, requests, bytes, "nothing was sent"); status != 0)
            return status;
        backup = keep_backup(file, bytes);
        if (backup.empty()) return exit_failed;
        print_error(program + ("what the send overwrites is kept in " + backup));
    }
    const std::string kept =
        backup.empty() ? "" : " (the K1's patches before it are in " + backup + ")";
    for (const Outgoing& o : outgoing) {
        s.progress.start(k1_request_name(o.overwritten));
        WriteAnswer answer = WriteAnswer::other;
        MidiBytes answer_bytes;
        const ExchangeResult result = k1_put(s.exchange, o.dump, answer, answer_bytes);
        if (result == ExchangeResult::cancelled) {
            s.progress.interrupt();
            print_error(program + ("interrupted; the send stopped" + kept));
            return cancelled_status();
        }
        if (result == ExchangeResult::failed) {
            s.progress.interrupt();
            print_error(program + s.exchange.why + "; the send stopped" + kept);
            return exit_failed;
        }
        if (result != ExchangeResult::ok) {
            s.progress.done("no answer: " + std::string(no_answer_hint));
            print_error(program + ("the send stopped" + kept));
            return exit_failed;
        }
        s.progress.done(answer_text(answer, o.overwritten.memory, answer_bytes));
        if (answer != WriteAnswer::complete) {
            print_error(program + ("the send stopped" + kept));
            return exit_failed;
        }
    }
    return 0;
}

// --diff FILE --port P: the instrument's patches in the places of FILE's
// records, compared as --diff compares two files.
int diff(const BatchOptions& options) {
    const FileReporter reporter = quiet_reporter();
    const DiffSide file_side = diff_side(options.files.front());
    PatchSet sets[2];
    if (load_patches(file_side.file, sets[0], &reporter) == LoadResult::failed) return exit_trouble;
    Session s;
    if (const int status = start_session(options, s); status != 0)
        return status == exit_failed ? exit_trouble : status;
    std::vector<K1Request> requests;
    for (const auto& record : records_of(sets[0])) {
        const LoadedPatch& first = *record.front();
        const std::string where =
            sets[0].files.front() + ": record " + std::to_string(first.record);
        std::uint8_t memory;
        if (!record_memory(options, first, memory, where) || !record_place(first, where))
            return exit_trouble;
        requests.push_back({first.is_bank(), s.exchange.channel, memory, first.head[head_number]});
    }
    MidiBytes bytes;
    if (const int status = fetch_all(s, requests, bytes, "nothing compared"); status != 0)
        return status == exit_failed ? exit_trouble : status;
    const std::string instrument = "the K1 on " + midi_port_path(s.port);
    if (load_patches_from_bytes(instrument, bytes, sets[1], &reporter) == LoadResult::failed)
        return exit_trouble;
    const DiffSide sides[2] = {file_side, {instrument, file_side.slot}};
    Stream* memory = stream_open_memory_write();
    stream_set_binary(memory);
    const int status = write_set_diff(options, sides, sets, memory, reporter);
    const std::string text = stream_memory_contents(memory);
    stream_close(memory);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        print_error(std::string(program) +
                    "standard output: Output could not be written completely");
        return exit_trouble;
    }
    return status;
}

int list_ports() {
    const std::vector<MidiPortEntry> ports = midi_ports_list();
    if (ports.empty()) {
        const std::string root = midi_system_root();
        print_error(std::string(program) + "no raw MIDI devices (" + root + "/dev/snd/midiC*D*, " +
                    root + "/dev/midi*, " + root +
                    "/dev/amidi*): is the MIDI interface plugged in?");
        return exit_failed;
    }
    std::string text;
    for (const MidiPortEntry& port : ports) {
        text += port.path;
        if (!port.card_name.empty()) {
            text += "  ";
            append_glyphs(text, port.card_name);
            if (port.device > 0) text += " (device " + std::to_string(port.device) + ")";
        }
        text += '\n';
    }
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : exit_failed;
}

}  // namespace

int run_midi_command(const BatchOptions& options) {
    switch (options.midi.command) {
        case MidiCommand::ports:
            return list_ports();
        case MidiCommand::receive:
            return receive(options);
        case MidiCommand::send:
            return send(options);
        case MidiCommand::none:
            break;
    }
    return diff(options);
}
