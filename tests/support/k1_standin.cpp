// A stand-in Kawai K1 on a pseudo-terminal, for the tests of talking to the
// instrument. It opens a pseudo-terminal, prints the path of its far end on
// standard output (the port the program under test opens) and then acts as
// a K1 there until SIGTERM or SIGINT:
//
//   - it holds an internal memory and, unless told there is no card, a card
//     memory: 64 singles of 88 bytes and 32 multis of 76 each, loaded from
//     dump files (one-patch and block dumps, placed by their patch number or
//     block selector) and otherwise named "EMPTY" with a right checksum;
//   - on its channel it answers a one-patch request (function 00) with a
//     one-patch dump (20) and a block request (01) with a block dump (21),
//     at the wire rate it is given (bytes a second; 0 as fast as the line
//     takes them);
//   - it stores one-patch and block dumps sent to it and answers them with
//     F0 40 0n 4x 00 03 F7: 40 complete, 41 write error, 42 write protected,
//     43 no card;
//   - it says nothing on other channels and to every other message.
//
// Its faults, each asked for on the command line: a corrupted byte in the
// Nth reply, the Nth reply dropped, the Nth reply stalled (its first half
// sent, then nothing more, to that request or any other, so that a test
// can interrupt a transfer under way without waiting for the wire), no
// answer at all, write protection, no
// card, a small input buffer that overflows when the bytes of a dump come
// faster than the pacing (the dump is answered with a write error), active
// sensing (FE) every so many milliseconds, and every byte received sent back
// (a MIDI Thru loop).
//
// It knows the K1's messages from their tables alone and shares no code with
// the program, so that the two cannot agree on a mistake.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// The K1's memory: 64 singles (IA-1 to ID-8, then iA-1 to iD-8) and 32 multis.
constexpr int single_bytes = 88;
constexpr int multi_bytes = 76;
constexpr int singles_per_memory = 64;
constexpr int multis_per_memory = 32;

struct Memory {
    std::array<std::array<std::uint8_t, single_bytes>, singles_per_memory> singles{};
    std::array<std::array<std::uint8_t, multi_bytes>, multis_per_memory> multis{};
};

struct Settings {
    int channel = 0;  // 0 to 15
    bool card = true;
    long rate = 0;  // bytes a second; 0: no limit
    std::vector<int> corrupt_replies;
    std::vector<int> drop_replies;
    int stall_reply = 0;  // 0: none
    bool silent = false;
    bool protect = false;
    std::size_t buffer = 0;  // 0: as much as comes
    int sensing_ms = 0;
    bool sensing_in_replies = false;
    bool echo = false;
    std::string save_internal, save_card;
    std::string snapshot_from, snapshot_to;
    std::string log;
};

Settings settings;
Memory memories[2];
volatile std::sig_atomic_t stop_asked = 0;
// Written to by the handler, so that a signal that comes just before the
// wait still ends it.
int stop_pipe[2] = {-1, -1};

void on_stop(int) {
    stop_asked = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(stop_pipe[1], &byte, 1);
}

// The sum that ends every patch: 0xA5 and the other bytes, seven bits.
template <typename Patch>
void set_sum(Patch& p) {
    unsigned sum = 0xA5;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) sum += p[i];
    p.back() = static_cast<std::uint8_t>(sum & 0x7F);
}

template <typename Patch>
void name_empty(Patch& p, int number) {
    char name[16];
    std::snprintf(name, sizeof(name), "EMPTY %-4d", number);
    std::memcpy(p.data(), name, 10);
    set_sum(p);
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "k1_standin: cannot read %s\n", path.c_str());
        std::exit(2);
    }
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Puts `count` patches of `size` bytes from `data` into the memory from
// patch number `first` on (0 to 63 singles, 64 to 95 multis).
void place(Memory& m, int first, const std::uint8_t* data, int count) {
    for (int i = 0; i < count; ++i) {
        const int number = first + i;
        if (number < singles_per_memory)
            std::memcpy(m.singles[number].data(), data + i * single_bytes, single_bytes);
        else if (number < singles_per_memory + multis_per_memory)
            std::memcpy(m.multis[number - singles_per_memory].data(), data + i * multi_bytes,
                        multi_bytes);
    }
}

// The data size of a dump with this function (20 one patch, 21 a block) and
// number; 0 when there is no such dump.
int dump_data_size(std::uint8_t function, std::uint8_t number) {
    if (function == 0x20) return number < 64 ? single_bytes : number < 96 ? multi_bytes : 0;
    if (function == 0x21) {
        if (number == 0x00 || number == 0x20) return 32 * single_bytes;
        if (number == 0x40) return 32 * multi_bytes;
    }
    return 0;
}

// The first patch number a dump fills.
int dump_first_patch(std::uint8_t function, std::uint8_t number) {
    if (function == 0x20) return number;
    return number == 0x00 ? 0 : number == 0x20 ? 32 : 64;
}

// Loads every K1 dump of a file into the memory, by its number; the memory
// and channel bytes of the file are not looked at.
void load(Memory& m, const std::string& path) {
    const Bytes b = read_file(path);
    for (std::size_t i = 0; i + 8 < b.size(); ++i) {
        if (b[i] != 0xF0 || b[i + 1] != 0x40 || b[i + 4] != 0x00 || b[i + 5] != 0x03) continue;
        const int size = dump_data_size(b[i + 3], b[i + 7]);
        if (size == 0 || i + 8 + size > b.size()) continue;
        place(m, dump_first_patch(b[i + 3], b[i + 7]), &b[i + 8], b[i + 3] == 0x20 ? 1 : 32);
        i += 8 + size;
    }
}

// The bytes of `count` patches from patch number `first`.
Bytes patch_bytes(const Memory& m, int first, int count) {
    Bytes out;
    for (int number = first; number < first + count; ++number) {
        if (number < singles_per_memory)
            out.insert(out.end(), m.singles[number].begin(), m.singles[number].end());
        else
            out.insert(out.end(), m.multis[number - singles_per_memory].begin(),
                       m.multis[number - singles_per_memory].end());
    }
    return out;
}

Bytes dump_message(std::uint8_t function, int memory, std::uint8_t number, const Bytes& data) {
    Bytes out(8 + data.size() + 1);
    const std::uint8_t head[8] = {0xF0, 0x40, static_cast<std::uint8_t>(settings.channel), function,
                                  0x00, 0x03, static_cast<std::uint8_t>(memory),           number};
    std::copy(head, head + 8, out.begin());
    std::copy(data.begin(), data.end(), out.begin() + 8);
    out.back() = 0xF7;
    return out;
}

void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Writes the memory as the three block dumps that a K1 sends for it.
void save_memory(int memory, const std::string& path) {
    if (path.empty()) return;
    const Memory& m = memories[memory];
    Bytes all = dump_message(0x21, memory, 0x00, patch_bytes(m, 0, 32));
    const Bytes second = dump_message(0x21, memory, 0x20, patch_bytes(m, 32, 32));
    const Bytes third = dump_message(0x21, memory, 0x40, patch_bytes(m, 64, 32));
    all.insert(all.end(), second.begin(), second.end());
    all.insert(all.end(), third.begin(), third.end());
    write_file(path, all);
}

void log_line(const std::string& text) {
    if (settings.log.empty()) return;
    std::ofstream out(settings.log, std::ios::app);
    out << text << '\n';
}

// Copies the plain files of one folder into another, once: the test's view of
// what was on the disk when the first byte of a dump arrived.
void take_snapshot() {
    static bool taken = false;
    if (taken || settings.snapshot_from.empty()) return;
    taken = true;
    DIR* dir = ::opendir(settings.snapshot_from.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string from = settings.snapshot_from + "/" + entry->d_name;
        struct stat st;
        if (::stat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        write_file(settings.snapshot_to + "/" + entry->d_name, read_file(from));
    }
    ::closedir(dir);
}

// What goes out, with the time before which each byte may not leave.
struct Output {
    std::deque<std::uint8_t> bytes;
    Clock::time_point rate_start = Clock::now();
    long sent_since_start = 0;
    Clock::time_point next_sensing = Clock::now();
    long reply_bytes = 0;
};

Output output;
int replies = 0;
// A stalled reply's first half is queued: logged once it has left.
bool stall_queued = false;

void queue(const Bytes& bytes) {
    if (output.bytes.empty()) {
        output.rate_start = Clock::now();
        output.sent_since_start = 0;
    }
    for (std::uint8_t b : bytes) {
        if (settings.sensing_in_replies && ++output.reply_bytes % 100 == 0)
            output.bytes.push_back(0xFE);
        output.bytes.push_back(b);
    }
}

// A reply to a request: told, corrupted or dropped as the settings say.
void reply(Bytes message) {
    ++replies;
    for (int n : settings.drop_replies)
        if (n == replies) {
            log_line("dropped reply " + std::to_string(replies));
            return;
        }
    if (std::find(settings.corrupt_replies.begin(), settings.corrupt_replies.end(), replies) !=
        settings.corrupt_replies.end()) {
        message[8 + 11] ^= 0x01;  // a data byte of the first patch
        log_line("corrupted reply " + std::to_string(replies));
    }
    if (replies == settings.stall_reply) {
        message.resize(message.size() / 2);
        settings.silent = true;
        stall_queued = true;
    }
    queue(message);
}

// The state of the message coming in.
struct Input {
    Bytes message;
    bool inside = false;
    bool overflowed = false;  // the small buffer overran during this message
    std::size_t burst = 0;    // bytes come close together
    Clock::time_point last_byte = Clock::now();
};

Input input;

bool is_k1(const Bytes& m) {
    return m.size() >= 7 && m[1] == 0x40 && m[4] == 0x00 && m[5] == 0x03;
}

void write_reply(int memory, std::uint8_t code) {
    queue({0xF0, 0x40, static_cast<std::uint8_t>(settings.channel), code, 0x00, 0x03, 0xF7});
    char text[32];
    std::snprintf(text, sizeof(text), "answer %d %02X", memory, code);
    log_line(text);
}

// A whole message F0 ... F7 on the line.
void handle(const Bytes& m, bool overflowed) {
    if (settings.silent || !is_k1(m) || (m[2] & 0x0F) != settings.channel || (m[2] & 0xF0) != 0)
        return;
    const std::uint8_t function = m[3];
    const int memory = m.size() > 6 ? m[6] : -1;
    if ((function == 0x00 || function == 0x01) && m.size() == 9 && memory <= 1) {
        const std::uint8_t number = m[7];
        const std::uint8_t dump = function == 0x00 ? 0x20 : 0x21;
        const int size = dump_data_size(dump, number);
        log_line(std::string(function == 0x00 ? "patch request " : "block request ") +
                 std::to_string(memory) + " " + std::to_string(number));
        if (size == 0 || (memory == 1 && !settings.card)) return;
        const int count = dump == 0x20 ? 1 : 32;
        reply(dump_message(dump, memory, number,
                           patch_bytes(memories[memory], dump_first_patch(dump, number), count)));
        return;
    }
    if ((function == 0x20 || function == 0x21) && m.size() >= 9 && memory <= 1) {
        const std::uint8_t number = m[7];
        const int size = dump_data_size(function, number);
        log_line(std::string(function == 0x20 ? "patch dump " : "block dump ") +
                 std::to_string(memory) + " " + std::to_string(number));
        if (memory == 1 && !settings.card) return write_reply(memory, 0x43);
        if (settings.protect) return write_reply(memory, 0x42);
        if (overflowed || size == 0 || m.size() != static_cast<std::size_t>(size) + 9)
            return write_reply(memory, 0x41);
        place(memories[memory], dump_first_patch(function, number), &m[8],
              function == 0x20 ? 1 : 32);
        write_reply(memory, 0x40);
    }
}

// Takes the bytes read from the line.
void receive(const std::uint8_t* bytes, std::size_t count) {
    const Clock::time_point now = Clock::now();
    // The K1 works through its buffer while the line is quiet.
    if (now - input.last_byte > std::chrono::milliseconds(10)) input.burst = 0;
    input.last_byte = now;
    input.burst += count;
    if (settings.buffer != 0 && input.burst > settings.buffer && input.inside)
        input.overflowed = true;
    if (settings.echo) queue(Bytes(bytes, bytes + count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        if (b >= 0xF8) continue;
        if (b == 0xF0) {
            input.message = {b};
            input.inside = true;
            input.overflowed = settings.buffer != 0 && input.burst > settings.buffer;
            continue;
        }
        if (!input.inside) continue;
        input.message.push_back(b);
        if (input.message.size() == 4 && (b == 0x20 || b == 0x21)) take_snapshot();
        if (b == 0xF7) {
            input.inside = false;
            handle(input.message, input.overflowed);
        } else if (b >= 0x80) {
            input.inside = false;  // a status byte ends the message unfinished
        }
    }
}

int number_argument(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < 0) {
        std::fprintf(stderr, "k1_standin: '%s' is not a number\n", text);
        std::exit(2);
    }
    return static_cast<int>(value);
}

void parse(int argc, char** argv) {
    std::vector<std::string> internal, card;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "k1_standin: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--channel")
            settings.channel = number_argument(value()) - 1;
        else if (arg == "--internal")
            internal.push_back(value());
        else if (arg == "--card")
            card.push_back(value());
        else if (arg == "--no-card")
            settings.card = false;
        else if (arg == "--rate")
            settings.rate = number_argument(value());
        else if (arg == "--corrupt")
            settings.corrupt_replies.push_back(number_argument(value()));
        else if (arg == "--drop")
            settings.drop_replies.push_back(number_argument(value()));
        else if (arg == "--stall")
            settings.stall_reply = number_argument(value());
        else if (arg == "--silent")
            settings.silent = true;
        else if (arg == "--protect")
            settings.protect = true;
        else if (arg == "--buffer")
            settings.buffer = number_argument(value());
        else if (arg == "--sensing")
            settings.sensing_ms = number_argument(value());
        else if (arg == "--sensing-in-replies")
            settings.sensing_in_replies = true;
        else if (arg == "--echo")
            settings.echo = true;
        else if (arg == "--save-internal")
            settings.save_internal = value();
        else if (arg == "--save-card")
            settings.save_card = value();
        else if (arg == "--snapshot") {
            settings.snapshot_from = value();
            settings.snapshot_to = value();
        } else if (arg == "--log")
            settings.log = value();
        else {
            std::fprintf(stderr, "k1_standin: unknown option %s\n", arg.c_str());
            std::exit(2);
        }
    }
    if (settings.channel < 0 || settings.channel > 15) {
        std::fprintf(stderr, "k1_standin: channels are 1 to 16\n");
        std::exit(2);
    }
    for (int memory = 0; memory < 2; ++memory) {
        for (int n = 0; n < singles_per_memory; ++n) name_empty(memories[memory].singles[n], n);
        for (int n = 0; n < multis_per_memory; ++n) name_empty(memories[memory].multis[n], n);
    }
    for (const std::string& path : internal) load(memories[0], path);
    for (const std::string& path : card) load(memories[1], path);
}

void make_raw(int fd) {
    termios t;
    if (::tcgetattr(fd, &t) != 0) return;
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
}

// How many queued bytes may leave now at the wire rate.
std::size_t sendable_now() {
    if (settings.rate == 0) return output.bytes.size();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - output.rate_start);
    const long allowed = static_cast<long>(elapsed.count() * settings.rate / 1000000) + 1;
    const long room = allowed - output.sent_since_start;
    return room <= 0 ? 0 : std::min<std::size_t>(output.bytes.size(), room);
}

}  // namespace

int main(int argc, char** argv) {
    parse(argc, argv);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("k1_standin: pseudo-terminal");
        return 1;
    }
    const char* far_end = ::ptsname(master);
    // The stand-in holds its far end open too, so that the line stays up
    // between the program's runs; the line is raw from the start.
    const int held = ::open(far_end, O_RDWR | O_NOCTTY);
    if (held < 0) {
        std::perror("k1_standin: far end");
        return 1;
    }
    make_raw(held);
    make_raw(master);
    if (::pipe(stop_pipe) != 0) {
        std::perror("k1_standin: pipe");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = on_stop;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("%s\n", far_end);
    std::fflush(stdout);

    std::array<std::uint8_t, 4096> buffer{};
    output.next_sensing = Clock::now() + std::chrono::milliseconds(settings.sensing_ms);
    while (stop_asked == 0) {
        int timeout = -1;
        const Clock::time_point now = Clock::now();
        if (settings.sensing_ms > 0) {
            if (now >= output.next_sensing) {
                output.bytes.push_front(0xFE);
                output.next_sensing = now + std::chrono::milliseconds(settings.sensing_ms);
            }
            timeout = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           output.next_sensing - now)
                                           .count()) +
                      1;
        }
        if (!output.bytes.empty()) {
            const std::size_t n = sendable_now();
            if (n > 0) {
                Bytes piece(output.bytes.begin(), output.bytes.begin() + n);
                const ssize_t written = ::write(master, piece.data(), piece.size());
                if (written > 0) {
                    output.bytes.erase(output.bytes.begin(), output.bytes.begin() + written);
                    output.sent_since_start += written;
                }
            }
            if (!output.bytes.empty()) timeout = timeout < 0 ? 2 : std::min(timeout, 2);
        }
        if (stall_queued && output.bytes.empty()) {
            stall_queued = false;
            log_line("stalled reply " + std::to_string(settings.stall_reply));
        }
        pollfd watched[2] = {{master, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
        if (::poll(watched, 2, timeout) < 0 && errno != EINTR) break;
        if ((watched[0].revents & POLLIN) != 0) {
            const ssize_t n = ::read(master, buffer.data(), buffer.size());
            if (n > 0) receive(buffer.data(), static_cast<std::size_t>(n));
        }
    }
    save_memory(0, settings.save_internal);
    save_memory(1, settings.save_card);
    ::close(held);
    ::close(master);
    return 0;
}
