// The port table: each of the PC's printer and serial port names with what
// stands in for it on this machine, and the devices files that change it.
//
// A devices file holds one line per name, "NAME = VALUE", with # starting a
// comment and blanks free around "=". NAME is LPT1 to LPT3, COM1 or COM2 in
// any case; VALUE is "printer" (the print system's default destination),
// "printer:QUEUE" (a queue by name), or a device path from / with an
// optional line speed after it. "MIDI = VALUE" names the MIDI port: a
// device path or the name of a MIDI interface's card. Each wrong line gets one message and changes
// nothing. The reading of a file's lines is marked cold: most starts find no
// file, and should page in none of that code.
#include "platform/devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/folders.h"
#include "platform/stream.h"

namespace {

struct Port {
    std::string_view name;
    const char* default_system_path;
    const char* system_path;     // the device when nothing else is set
    Destination::Kind set_kind;  // none: the system device
    std::string path;            // a device set by a file or a test
    std::string queue;           // a queue set by a file; "" for the default
    unsigned speed;              // with a device set: its line speed, or 0
};

std::array<Port, 5> ports = {{
    {"LPT1", "/dev/lp0", "/dev/lp0", Destination::Kind::none, {}, {}, 0},
    {"LPT2", "/dev/lp1", "/dev/lp1", Destination::Kind::none, {}, {}, 0},
    {"LPT3", "/dev/lp2", "/dev/lp2", Destination::Kind::none, {}, {}, 0},
    {"COM1", "/dev/ttyS0", "/dev/ttyS0", Destination::Kind::none, {}, {}, 0},
    {"COM2", "/dev/ttyS1", "/dev/ttyS1", Destination::Kind::none, {}, {}, 0},
}};

// The port whose default is the print system's default destination where
// its own device is not there.
constexpr std::string_view default_printer_port = "LPT1";

// The line speeds a serial line can be set to, with their termios codes.
struct LineSpeed {
    unsigned bits_per_second;
    speed_t code;
};
constexpr LineSpeed line_speeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// The longest queue name the print system takes.
constexpr std::size_t queue_name_limit = 127;
// A devices file is a few lines; anything much larger is not one.
constexpr std::size_t file_size_limit = 64 * 1024;

Port* find_port(std::string_view name) {
    for (Port& port : ports)
        if (port.name == name) return &port;
    return nullptr;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

[[gnu::cold]] Port* find_port_ignoring_case(std::string_view name) {
    for (Port& port : ports)
        if (same_ignoring_case(port.name, name)) return &port;
    return nullptr;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// The next word of `text`, taken off its front.
std::string_view take_word(std::string_view& text) {
    text = trim(text);
    std::size_t end = 0;
    while (end < text.size() && !is_blank(text[end])) ++end;
    std::string_view word = text.substr(0, end);
    text = trim(text.substr(end));
    return word;
}

// A queue name as the print system allows it: 1 to 127 printable
// characters, none of them a blank, "/", "\", "?", "#" or a quote.
[[gnu::cold]] bool is_queue_name(std::string_view name) {
    if (name.empty() || name.size() > queue_name_limit) return false;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7F || std::strchr("/\\?#'\"", c) != nullptr) return false;
    }
    return true;
}

// A line speed in bits per second; 0 for a word that is not one.
[[gnu::cold]] unsigned parse_speed(std::string_view word) {
    if (word.empty() || word.size() > 7) return 0;
    unsigned value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    for (const LineSpeed& speed : line_speeds)
        if (speed.bits_per_second == value) return value;
    return 0;
}

speed_t speed_code(unsigned bits_per_second) {
    for (const LineSpeed& speed : line_speeds)
        if (speed.bits_per_second == bits_per_second) return speed.code;
    return B0;
}

// A text from the file as a message may show it: quoted, cut short, with
// control bytes as "?", so that it can neither overflow nor act on the
// screen.
[[gnu::cold]] std::string quoted(std::string_view text) {
    constexpr std::size_t limit = 14;
    std::string shown = "\"";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        shown += byte < ' ' || byte == 0x7F ? '?' : text[i];
    }
    if (text.size() > limit) shown += "...";
    return shown + "\"";
}

// "FILE line N: PROBLEM", whole: the message bar cuts what does not fit.
[[gnu::cold]] std::string message(std::string_view file, int line, const std::string& problem) {
    std::string where = line > 0 ? " line " + std::to_string(line) + ": " : std::string(": ");
    std::string name(file);
    for (char& c : name)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) c = '?';
    return name + where + problem;
}

// The MIDI port that a devices file names: a device path or a card's name.
std::string midi_port_setting;

// The line "MIDI = VALUE": a path from / or the name of a MIDI interface's
// card, one word.
[[gnu::cold]] std::string apply_midi_line(std::string_view value, int& set_on, int number) {
    if (value.empty()) return "nothing after \"=\"";
    std::string_view rest = value;
    const std::string_view target = take_word(rest);
    if (!rest.empty()) return "MIDI names one port: a path from / or a card's name";
    if (set_on != 0) return "MIDI is set on line " + std::to_string(set_on);
    for (char c : target)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F)
            return quoted(target) + " cannot name a MIDI port";
    midi_port_setting = std::string(target);
    set_on = number;
    return "";
}

// Applies one line; the empty text when it is right, else what is wrong.
[[gnu::cold]] std::string apply_line(std::string_view line, std::array<int, 6>& set_on,
                                     int number) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return "no \"=\": write NAME = printer or a path";
    const std::string_view name = trim(line.substr(0, equals));
    std::string_view value = trim(line.substr(equals + 1));
    if (same_ignoring_case(name, "MIDI")) return apply_midi_line(value, set_on[5], number);
    Port* port = find_port_ignoring_case(name);
    if (port == nullptr) return quoted(name) + " is no port: LPT1-3, COM1 or COM2";
    if (value.empty()) return "nothing after \"=\"";

    const std::string_view target = take_word(value);
    const std::string_view rest = value;  // a line speed, if anything
    const auto index = static_cast<std::size_t>(port - ports.data());
    auto set_before = [&]() {
        return std::string(port->name) + " is set on line " + std::to_string(set_on[index]);
    };

    constexpr std::string_view printer = "printer";
    if (same_ignoring_case(target.substr(0, printer.size()), printer) &&
        (target.size() == printer.size() || target[printer.size()] == ':')) {
        std::string_view queue = target.substr(printer.size());
        if (!queue.empty()) {
            queue.remove_prefix(1);
            if (queue.empty()) return "no queue name after \"printer:\"";
            // A blank in the name: the words after it are the name's too.
            if (!rest.empty() && parse_speed(rest) == 0)
                return quoted(std::string(queue) + " " + std::string(rest)) +
                       " cannot name a print queue";
            if (!is_queue_name(queue)) return quoted(queue) + " cannot name a print queue";
        }
        if (!rest.empty()) return "a print queue has no line speed";
        if (set_on[index] != 0) return set_before();
        port->set_kind = Destination::Kind::queue;
        port->queue = std::string(queue);
        port->path.clear();
        port->speed = 0;
        set_on[index] = number;
        return "";
    }

    std::string_view speed_word = take_word(value);
    if (!value.empty()) return "more than a path and a line speed";
    if (target.front() != '/') return quoted(target) + " is no queue or path from /";
    unsigned speed = 0;
    if (!speed_word.empty()) {
        speed = parse_speed(speed_word);
        if (speed == 0) return quoted(speed_word) + " is not a line speed";
    }
    if (set_on[index] != 0) return set_before();
    port->set_kind = Destination::Kind::device;
    port->path = std::string(target);
    port->queue.clear();
    port->speed = speed;
    set_on[index] = number;
    return "";
}

// A path as messages show it: the home folder as "~".
[[gnu::cold]] std::string shown_path(const std::string& path) {
    const std::string home = home_folder();
    if (home.size() > 1 && path.size() > home.size() && path.compare(0, home.size(), home) == 0 &&
        path[home.size()] == '/') {
        std::string shown(1, '~');
        shown.append(path, home.size());
        return shown;
    }
    return path;
}

// Reads a whole devices file; false with a message when it is there but
// cannot be read. A file that is not there gives true and no text.
bool read_devices_file(const std::string& path, std::string& text,
                       std::vector<std::string>& messages) {
    text.clear();
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return true;
        messages.push_back(message(shown_path(path), 0, std::strerror(errno)));
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        messages.push_back(message(shown_path(path), 0, "not a plain file"));
        return false;
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            messages.push_back(message(shown_path(path), 0, std::strerror(errno)));
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > file_size_limit) {
            messages.push_back(message(shown_path(path), 0, "too large for a devices file"));
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

}  // namespace

Destination devices_lookup(std::string_view name) {
    const Port* port = find_port(name);
    if (port == nullptr) return {};
    switch (port->set_kind) {
        case Destination::Kind::device:
            return {Destination::Kind::device, port->path.c_str(), nullptr, port->speed};
        case Destination::Kind::queue:
            return {Destination::Kind::queue, nullptr, port->queue.c_str(), 0};
        case Destination::Kind::none:
            break;
    }
    if (port->system_path == nullptr) return {};
    struct stat st;
    if (port->name == default_printer_port && ::stat(port->system_path, &st) != 0 &&
        errno == ENOENT)
        return {Destination::Kind::queue, nullptr, "", 0};
    return {Destination::Kind::device, port->system_path, nullptr, 0};
}

Stream* devices_open(std::string_view name, const Stream* protect, OpenError* error) {
    OpenError ignored = OpenError::failed;
    if (error == nullptr) error = &ignored;
    *error = OpenError::failed;
    const Destination destination = devices_lookup(name);
    if (destination.kind != Destination::Kind::device) {
        errno = ENODEV;
        return nullptr;
    }
    Stream* stream = stream_open_device(destination.path, protect, error);
    if (stream != nullptr && destination.speed != 0 &&
        !stream_set_line_speed(stream, speed_code(destination.speed))) {
        const int why = errno;
        stream_close(stream);
        errno = why;
        *error = OpenError::failed;
        return nullptr;
    }
    return stream;
}

[[gnu::cold]] void devices_apply(std::string_view shown_name, std::string_view text,
                                 std::vector<std::string>& messages) {
    std::array<int, 6> set_on{};  // the line that set each port (MIDI last), 0 for none
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const std::string problem = apply_line(line, set_on, number);
        if (!problem.empty()) messages.push_back(message(shown_name, number, problem));
    }
}

std::vector<std::string> devices_file_paths() {
    constexpr const char* file = "/vellumtone/devices";
    std::vector<std::string> paths;
    // XDG_CONFIG_DIRS lists the most important folder first: it is read last.
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string_view list = dirs != nullptr && dirs[0] != 0 ? dirs : "/etc/xdg";
    std::vector<std::string> system;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view dir = list.substr(0, colon);
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        if (!dir.empty() && dir.front() == '/')
            system.insert(system.begin(), std::string(dir) + file);
    }
    paths = system;
    // Relative values of the variables are to be ignored.
    const char* config_home = std::getenv("XDG_CONFIG_HOME");
    if (config_home != nullptr && config_home[0] == '/') {
        paths.push_back(config_home + std::string(file));
    } else {
        const std::string home = home_folder();
        if (!home.empty()) paths.push_back(home + "/.config" + file);
    }
    return paths;
}

std::vector<std::string> devices_load() {
    std::vector<std::string> messages;
    std::string text;
    for (const std::string& path : devices_file_paths())
        if (read_devices_file(path, text, messages) && !text.empty())
            devices_apply(shown_path(path), text, messages);
    return messages;
}

bool devices_point_at(std::string_view name, const char* path) {
    Port* port = find_port(name);
    if (port == nullptr) return false;
    port->set_kind = Destination::Kind::device;
    port->path = path != nullptr ? path : "";
    port->queue.clear();
    port->speed = 0;
    return true;
}

bool devices_set_system_path(std::string_view name, const char* path) {
    Port* port = find_port(name);
    if (port == nullptr) return false;
    port->system_path = path;
    return true;
}

std::string devices_midi_port() {
    return midi_port_setting;
}

void devices_reset() {
    midi_port_setting.clear();
    for (Port& port : ports) {
        port.system_path = port.default_system_path;
        port.set_kind = Destination::Kind::none;
        port.path.clear();
        port.queue.clear();
        port.speed = 0;
    }
}
