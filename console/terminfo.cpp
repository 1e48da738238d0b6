// Terminfo access. The library's strings are read with tigetstr and filled
// in with tiparm; their padding is worked out here rather than by tputs,
// which would wait for it while the string is only being prepared: the
// callers decide when bytes go to the terminal, and the padding's time is
// taken then.
#include "console/terminfo.h"

#include <term.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace {

// A string of the type's as the library gives it, or null where the type has
// none: the library gives null for an absent string and -1 for a cancelled
// one or a name that is no string.
const char* usable(const char* value) {
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// A string capability's value, or null where the type has none.
const char* value_of(const char* name) {
    return usable(tigetstr(name));
}

// Whether padding that a string does not mark as needed is sent: where the
// line has no flow control and is at least as fast as the type's padding
// rate, as the library has it.
bool optional_padding_sent = false;

// The bits per second of a terminal speed.
int baudrate_of(speed_t speed) {
    struct Rate {
        speed_t speed;
        int rate;
    };
    static constexpr Rate rates[] = {
        {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},     {B150, 150},
        {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},   {B1800, 1800},
        {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200}, {B38400, 38400},
        {B57600, 57600}, {B115200, 115200}, {B230400, 230400},
    };
    for (const Rate& r : rates)
        if (r.speed == speed) return r.rate;
    return speed == B0 ? 0 : 230400;
}

// One padding of a string, "$<5>", "$<2.5*>", "$<20/>": its milliseconds
// and whether the string marks it as needed ('/'). False where the bytes at
// `at` are no padding, which then stand as they are.
struct PaddingMark {
    double milliseconds = 0;
    bool needed = false;
    std::size_t length = 0;  // of the whole "$<...>"
};
bool padding_at(std::string_view value, std::size_t at, PaddingMark& mark) {
    if (value.compare(at, 2, "$<") != 0) return false;
    std::size_t i = at + 2;
    bool digits = false;
    double milliseconds = 0;
    int decimals = -1;  // digits after the point, -1 before it; one counts
    for (; i < value.size(); ++i) {
        const char c = value[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (decimals < 0) {
                milliseconds = milliseconds * 10 + (c - '0');
            } else if (decimals++ == 0) {
                milliseconds += (c - '0') / 10.0;
            }
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            break;
        }
    }
    if (!digits) return false;
    mark = PaddingMark{};
    for (; i < value.size() && (value[i] == '*' || value[i] == '/'); ++i) {
        if (value[i] == '/') mark.needed = true;
    }
    if (i >= value.size() || value[i] != '>') return false;
    mark.milliseconds = milliseconds;
    mark.length = i + 1 - at;
    return true;
}

// The bytes of `value` to send. Padding is never waited for here, only
// written down: where it is to be sent, as padding_mark and its pause, which
// terminal_write turns into time when the string goes out; else it is left
// out.
std::string send_form(std::string_view value, Padding padding) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        PaddingMark mark;
        if (!padding_at(value, i, mark)) {
            out.push_back(value[i]);
            continue;
        }
        i += mark.length - 1;
        if (padding == Padding::left_out || !(mark.needed || optional_padding_sent)) continue;
        const auto pause = static_cast<int>(mark.milliseconds + 0.999);
        if (pause <= 0) continue;
        out.push_back(padding_mark);
        out.push_back(static_cast<char>(pause < longest_pause_ms ? pause : longest_pause_ms));
    }
    return out;
}

}  // namespace

bool terminfo_load(const char* type, int fd, bool& no_database) {
    // A description read before is given back first: reading another type
    // keeps nothing of the one before.
    if (cur_term != nullptr) del_curterm(cur_term);
    no_database = false;
    // A type's description is a file named after the type: a name longer
    // than a file name can be is known nowhere (the library would say that
    // there is no database at all).
    if (std::strlen(type) > NAME_MAX) return false;
    int status = 0;
    // setupterm gives 0 (the library's OK) when it has read the description.
    const bool loaded = setupterm(type, fd, &status) == 0;
    no_database = !loaded && status == -1;
    if (loaded) {
        termios line{};
        terminfo_pad_for_line(::tcgetattr(fd, &line) == 0 ? ::cfgetospeed(&line) : B0);
    }
    return loaded;
}

bool terminfo_has(const char* name) {
    return value_of(name) != nullptr;
}

bool terminfo_flag(const char* name) {
    return tigetflag(name) > 0;
}

int terminfo_number(const char* name) {
    return tigetnum(name);
}

std::string terminfo_string(const char* name, Padding padding) {
    const char* value = value_of(name);
    return value == nullptr ? std::string() : send_form(value, padding);
}

std::string terminfo_fill(const char* name, int first, int second, Padding padding) {
    const char* value = value_of(name);
    const char* filled = value == nullptr ? nullptr : tiparm(value, first, second);
    return filled == nullptr ? std::string() : send_form(filled, padding);
}

std::string_view terminfo_text(const char* name) {
    const char* value = value_of(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

std::string without_pauses(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == padding_mark) {
            ++i;
        } else {
            out.push_back(bytes[i]);
        }
    }
    return out;
}

void terminfo_pad_for_line(speed_t speed) {
    const int rate = tigetnum("pb");
    optional_padding_sent =
        !terminfo_flag("xon") && rate > 0 && speed != 0 && baudrate_of(speed) >= rate;
}

TerminfoParameters::TerminfoParameters(const char* name) : name_(name) {
    std::string_view rest = terminfo_text(name);
    if (rest.empty()) return;
    const auto literal = [&rest](std::string& into) {
        const std::size_t end = std::min(rest.find('%'), rest.size());
        into.assign(rest.substr(0, end));
        rest.remove_prefix(end);
        return into.find("$<") == std::string::npos;
    };
    const auto take = [&rest](std::string_view piece) {
        if (rest.substr(0, piece.size()) != piece) return false;
        rest.remove_prefix(piece.size());
        return true;
    };
    if (!literal(prefix_)) return;
    increment_ = take("%i");
    if (!take("%p1%d") || !literal(middle_)) return;
    if (rest.empty()) {
        numbers_ = 1;
        return;
    }
    if (!take("%p2%d") || !literal(suffix_) || !rest.empty()) return;
    numbers_ = 2;
}

std::string TerminfoParameters::fill(int first, int second) const {
    if (numbers_ == 0 || first < 0 || second < 0) return terminfo_fill(name_, first, second);
    std::string out = prefix_;
    append_number(out, first);
    out += middle_;
    if (numbers_ == 2) {
        append_number(out, second);
        out += suffix_;
    }
    return out;
}

void TerminfoParameters::append_number(std::string& out, int value) const {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value + (increment_ ? 1 : 0));
    out.append(digits, end.ptr);
}

// The type's strings are walked in the order of their names, as the header's
// own capability names reach them: a look-up by name for each would search
// the names again every time.
std::vector<TerminfoKey> terminfo_keys() {
    std::vector<TerminfoKey> keys;
    const TERMTYPE* type = reinterpret_cast<const TERMTYPE*>(cur_term);
    auto is_key = [type](int i) {
        return strnames[i][0] == 'k' && usable(type->Strings[i]) != nullptr;
    };
    // Counted first, so that the list is made once at its size.
    std::size_t count = 0;
    for (int i = 0; i < STRCOUNT && strnames[i] != nullptr; ++i) count += is_key(i) ? 1 : 0;
    keys.reserve(count);
    for (int i = 0; i < STRCOUNT && strnames[i] != nullptr; ++i)
        if (is_key(i)) keys.push_back({strnames[i], type->Strings[i]});
    return keys;
}
