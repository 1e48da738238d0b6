/*
 * Finds, opens and drives MIDI device files through non-blocking descriptors. The listing scans
 * the device folders and then fills in card names, and a name given by the user is looked up in
 * it. Reads and writes try the descriptor first and turn to wait_until when it has no bytes or no
 * room. A signal sets a flag and writes to a pipe, which ends such a wait early. Open ports are
 * kept in one list, so that they can all be closed together.
 */
#include "platform/midi_port.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

struct MidiPort {
    int fd = -1;
    std::string path;
    bool terminal = false;
    bool exclusive = false;  // this program set the line's exclusive hold
    // Filled by midi_port_open and meaningful only while terminal is true; midi_port_close puts
    // these settings back.
    termios saved{};
};

namespace {

MidiWaiter waiter = nullptr;
// The ports open, for midi_ports_close_all.
constinit std::vector<MidiPort*> open_ports;

// The self-pipe that a signal to end writes to, and the signal.
int cancel_pipe[2] = {-1, -1};
volatile std::sig_atomic_t cancel_signal = 0;

void on_cancel(int signal) {
    // The handler can run between a failed call and the test of its errno, so the write below must
    // not leave its own value behind.
    const int saved = errno;
    cancel_signal = signal;
    // The pipe is non-blocking, so a full one makes the write fail rather than hang the handler;
    // the flag still carries the signal.
    if (cancel_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(cancel_pipe[1], &byte, 1);
    }
    errno = saved;
}

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A deadline already past gives 0, since poll takes a negative timeout as no limit.
    return left < 0 ? 0 : static_cast<int>(left);
}

// Waits until `fd` is ready for `events`, the deadline passes (timed_out) or
// the wait is cancelled. A negative fd waits for the time alone.
PortResult wait_until(int fd, short events, Clock::time_point deadline, bool forever) {
    // The timeout is worked out afresh on each round, so a wake-up with nothing ready does not
    // lengthen the whole wait.
    for (;;) {
        if (cancel_signal != 0) return PortResult::cancelled;
        const int timeout = forever ? -1 : remaining_ms(deadline);
        if (waiter != nullptr) {
            if (waiter(fd, events, timeout) == PortResult::cancelled) return PortResult::cancelled;
        } else {
            // The pipe closes the gap between testing the flag and entering poll: a signal landing
            // there has already written its byte, so poll returns at once. Poll skips a negative
            // descriptor, be it a pause's -1 or a pipe that could not be made.
            pollfd watched[2] = {{fd, events, 0}, {cancel_pipe[0], POLLIN, 0}};
            if (::poll(watched, 2, timeout) < 0 && errno != EINTR) return PortResult::failed;
            if (cancel_signal != 0) return PortResult::cancelled;
        }
        if (fd >= 0) {
            // A waiter's ok may only mean that the time is up, so the descriptor is asked again
            // without waiting. Errors and hang-ups count as ready too: the caller's next read or
            // write then meets the failure.
            pollfd now{fd, events, 0};
            if (::poll(&now, 1, 0) > 0 && now.revents != 0) return PortResult::ok;
        }
        if (!forever && Clock::now() >= deadline) return PortResult::timed_out;
    }
}

// The whole of a small text file such as /proc/asound/cards, or what could
// be read of it; empty where it cannot be opened. Read with the system's
// calls rather than a file stream, which would bring the C++ library's
// locales into the program and its start.
std::string read_text(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return text;
    char block[4096];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(block, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// "midiC1D0": card 1, device 0.
bool parse_device_name(const char* name, int& card, int& device) {
    if (std::strncmp(name, "midiC", 5) != 0) return false;
    const char* p = name + 5;
    char* end = nullptr;
    const long c = std::strtol(p, &end, 10);
    // For "midiC1D0" p starts at "1D0": the first number must stop at the "D" and the second at
    // the end of the name. Where end equals p, no number was found.
    if (end == p || *end != 'D') return false;
    p = end + 1;
    const long d = std::strtol(p, &end, 10);
    if (end == p || *end != 0 || c < 0 || c > 99 || d < 0 || d > 99) return false;
    card = static_cast<int>(c);
    device = static_cast<int>(d);
    return true;
}

// The older names of raw MIDI devices, in /dev: the sound system gives a
// card's first raw MIDI device (device 0 unless its settings say otherwise)
// the name /dev/midiN as well, N the card's number, and its second (device
// 1) /dev/amidiN. Card 0's are /dev/midi and /dev/amidi; older systems wrote
// the number with two digits (/dev/midi00, /dev/midi01) and made /dev/midi a
// link to /dev/midi00. "amidi1": card 1, the second.
bool parse_older_name(const char* name, int& card, bool& second) {
    second = name[0] == 'a';
    const char* p = second ? name + 1 : name;
    if (std::strncmp(p, "midi", 4) != 0) return false;
    p += 4;
    if (*p == 0) {
        card = 0;
        return true;
    }
    const std::size_t digits = std::strspn(p, "0123456789");
    if (digits == 0 || digits > 2 || p[digits] != 0) return false;
    card = std::atoi(p);
    return true;
}

// The devices of the older names that exist in /dev, by card, the first
// before the second; one that is a link to another is listed once.
std::vector<MidiPortEntry> older_ports() {
    struct Found {
        MidiPortEntry port;
        bool second;
        dev_t filesystem;
        ino_t inode;
    };
    std::vector<Found> found;
    const std::string folder = midi_system_root() + "/dev";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return {};
    while (const dirent* entry = ::readdir(dir)) {
        Found f;
        if (!parse_older_name(entry->d_name, f.port.card, f.second)) continue;
        f.port.path = folder + "/" + entry->d_name;
        f.port.device = -1;
        struct stat st;
        // stat follows links, so a link gets the file system and inode of its target and can be
        // matched below; a link with no target is left out.
        if (::stat(f.port.path.c_str(), &st) != 0) continue;
        f.filesystem = st.st_dev;
        f.inode = st.st_ino;
        found.push_back(f);
    }
    ::closedir(dir);
    // Sorting comes before doubles are dropped, and so decides which name is kept: with /dev/midi
    // a link to /dev/midi00, both are card 0, the shorter path sorts first and /dev/midi stays.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.port.card != b.port.card) return a.port.card < b.port.card;
        if (a.second != b.second) return !a.second;
        return a.port.path < b.port.path;
    });
    std::vector<MidiPortEntry> ports;
    for (std::size_t i = 0; i < found.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i && !seen; ++j)
            seen = found[j].filesystem == found[i].filesystem && found[j].inode == found[i].inode;
        if (!seen) ports.push_back(found[i].port);
    }
    return ports;
}

std::string trim(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && text[start] == ' ') ++start;
    return text.substr(start);
}

// Each line of /proc/asound/cards that begins a card: " 1 [UMONE          ]:
// USB-Audio - UM-ONE": the card's number, id and name.
void card_names(std::vector<MidiPortEntry>& ports) {
    const std::string text = read_text(midi_system_root() + "/proc/asound/cards");
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t open = line.find('[');
        const std::size_t close = line.find("]:");
        // Lines without a bracketed id are passed over; a close before the open would make the
        // length taken below wrap around.
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        char* number_end = nullptr;
        const long card = std::strtol(line.c_str(), &number_end, 10);
        if (number_end == line.c_str()) continue;
        const std::string id = trim(line.substr(open + 1, close - open - 1));
        // Searching for the dash with its spaces passes over the one in "USB-Audio" and gives
        // "UM-ONE". With no such dash the id serves as the name.
        const std::size_t dash = line.find(" - ", close);
        const std::string name = dash == std::string::npos ? id : trim(line.substr(dash + 3));
        for (MidiPortEntry& port : ports)
            if (port.card == card) {
                port.card_id = id;
                port.card_name = name;
            }
    }
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

#ifndef TIOCGEXCL
#define TIOCGEXCL 0x80045440
#endif

}  // namespace

std::string midi_system_root() {
    const char* root = std::getenv("VELLUMTONE_TEST_SYSTEM_ROOT");
    if (root == nullptr || root[0] != '/') return "";
    // "/tmp/tree//" becomes "/tmp/tree" and "/" becomes "", so that callers can append "/dev"
    // without doubling the slash.
    std::string text = root;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text == "/" ? "" : text;
}

std::vector<MidiPortEntry> midi_ports_list() {
    std::vector<MidiPortEntry> ports;
    const std::string folder = midi_system_root() + "/dev/snd";
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            MidiPortEntry port;
            if (!parse_device_name(entry->d_name, port.card, port.device)) continue;
            port.path = folder + "/" + entry->d_name;
            ports.push_back(port);
        }
        ::closedir(dir);
    }
    std::sort(ports.begin(), ports.end(), [](const MidiPortEntry& a, const MidiPortEntry& b) {
        return a.card != b.card ? a.card < b.card : a.device < b.device;
    });
    for (MidiPortEntry& port : older_ports()) ports.push_back(std::move(port));
    // Runs once both kinds of port are in the list, so that the older names get their card names
    // too.
    card_names(ports);
    return ports;
}

bool midi_port_find(const std::string& name, std::string& path, std::string& error) {
    if (name.find('/') != std::string::npos) {
        path = name;
        return true;
    }
    // The ports of /dev/snd come first, by card and device, so the first match there is the card's
    // lowest device. Where two of those cards share a name, the lower card number wins.
    for (const MidiPortEntry& port : midi_ports_list())
        if (same_ignoring_case(port.card_name, name) || same_ignoring_case(port.card_id, name)) {
            path = port.path;
            return true;
        }
    error = "no MIDI port is named '" + name + "' (vellumtone-sheets --ports lists them)";
    return false;
}

MidiPort* midi_port_open(const std::string& path, std::string& error) {
    int fd;
    do {
        // O_NONBLOCK stays on for as long as the port is open: reading and dropping input rely on
        // read failing with EAGAIN when nothing has come.
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int why = errno;
        if (why == ENOENT || why == ENODEV || why == ENXIO)
            error = path + ": no such MIDI port (is the interface plugged in? --ports lists them)";
        else if (why == EBUSY)
            error = path + ": in use by another program; close it and try again";
        else if (why == EACCES || why == EPERM)
            error = path +
                    ": not allowed to open it (on most systems MIDI devices belong to "
                    "the audio group)";
        else
            error = path + ": cannot be opened: " + std::strerror(why);
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        error = path + ": is not a MIDI device";
        return nullptr;
    }
    auto* port = new MidiPort;
    port->fd = fd;
    port->path = path;
    if (::isatty(fd) == 1) {
        // A line held exclusively by another program is in use, even where
        // this one may open it all the same (as root).
        int held = 0;
        if (::ioctl(fd, TIOCGEXCL, &held) == 0 && held != 0) {
            ::close(fd);
            delete port;
            error = path + ": in use by another program; close it and try again";
            return nullptr;
        }
        if (::tcgetattr(fd, &port->saved) != 0) {
            ::close(fd);
            delete port;
            error = path + ": cannot be set up: " + std::strerror(errno);
            return nullptr;
        }
        termios raw = port->saved;
        ::cfmakeraw(&raw);
        raw.c_cflag |= CLOCAL | CREAD;
        // With VMIN at 0, a read that finds nothing can return 0, which midi_port_read takes for a
        // closed port.
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (::tcsetattr(fd, TCSANOW, &raw) != 0) {
            ::close(fd);
            delete port;
            error = path + ": cannot be set up: " + std::strerror(errno);
            return nullptr;
        }
        port->terminal = true;
        port->exclusive = ::ioctl(fd, TIOCEXCL) == 0;
        ::tcflush(fd, TCIFLUSH);
    }
    // Listed only once fully set up: the failures above delete the port themselves, and the list
    // must not hold a dead pointer.
    open_ports.push_back(port);
    return port;
}

void midi_port_close(MidiPort* port) {
    if (port == nullptr) return;
    const auto at = std::find(open_ports.begin(), open_ports.end(), port);
    // Taken off the list before it is deleted: midi_ports_close_all repeats until the list is
    // empty, and a port left there would be closed and deleted again.
    if (at != open_ports.end()) open_ports.erase(at);
    if (port->terminal) {
        ::tcsetattr(port->fd, TCSANOW, &port->saved);
        if (port->exclusive) ::ioctl(port->fd, TIOCNXCL);
    }
    ::close(port->fd);
    delete port;
}

void midi_ports_close_all() {
    while (!open_ports.empty()) midi_port_close(open_ports.back());
}

const std::string& midi_port_path(const MidiPort* port) {
    return port->path;
}

PortResult midi_port_write(MidiPort* port, const std::uint8_t* bytes, std::size_t count,
                           std::string& error) {
    std::size_t done = 0;
    while (done < count) {
        if (cancel_signal != 0) return PortResult::cancelled;
        // A write may take only part: of 10 bytes with 4 accepted, done becomes 4 and the next
        // round offers the other 6.
        const ssize_t n = ::write(port->fd, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const PortResult waited = wait_until(port->fd, POLLOUT, Clock::now(), true);
            if (waited == PortResult::cancelled) return waited;
            continue;
        }
        error = port->path + ": writing failed: " + std::strerror(n < 0 ? errno : EIO);
        return PortResult::failed;
    }
    return PortResult::ok;
}

PortResult midi_port_read(MidiPort* port, std::vector<std::uint8_t>& into, int timeout_ms,
                          std::string& error) {
    // Fixed once, so interrupted reads and early wake-ups all count against the same time.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        std::uint8_t buffer[4096];
        // Reading comes before waiting, so bytes already there are returned even with a timeout of
        // 0 or after a signal. One call hands over at most 4096 bytes and leaves the rest for the
        // next.
        const ssize_t n = ::read(port->fd, buffer, sizeof(buffer));
        if (n > 0) {
            into.insert(into.end(), buffer, buffer + n);
            return PortResult::ok;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            error = port->path + ": reading failed: " +
                    (n == 0 ? std::string("the port was closed") : std::strerror(errno));
            return PortResult::failed;
        }
        const PortResult waited = wait_until(port->fd, POLLIN, deadline, false);
        if (waited != PortResult::ok) return waited;
    }
}

void midi_port_drop_input(MidiPort* port) {
    if (port->terminal) ::tcflush(port->fd, TCIFLUSH);
    std::uint8_t buffer[4096];
    // A port that is not a terminal gets no tcflush, so its bytes are read and thrown away; on the
    // non-blocking descriptor the loop stops when none are left.
    while (::read(port->fd, buffer, sizeof(buffer)) > 0) {
    }
}

PortResult midi_pause(int ms) {
    if (ms <= 0) return cancel_signal != 0 ? PortResult::cancelled : PortResult::ok;
    const PortResult result =
        wait_until(-1, 0, Clock::now() + std::chrono::milliseconds(ms), false);
    return result == PortResult::timed_out ? PortResult::ok : result;
}

void midi_cancel_on_signals() {
    // Made before the handlers are installed, so that on_cancel finds its descriptor ready, and
    // kept when this is called again. If it cannot be made, both ends become -1, which on_cancel
    // and poll pass over.
    if (cancel_pipe[0] < 0 && ::pipe2(cancel_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        cancel_pipe[0] = cancel_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = on_cancel;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int midi_cancel_signal() {
    // The flag is never set back to 0, so after the first signal the later waits are cancelled
    // too.
    return cancel_signal;
}

void midi_set_waiter(MidiWaiter w) {
    // Null goes back to the plain poll. A waiter takes the place of the watch on the cancel pipe
    // as well, so it has to return before wait_until can notice a signal.
    waiter = w;
}
