// The terminal backend. The terminal's description, its strings and its
// keys' strings come from terminfo (ncurses' terminfo library); the modes
// are set here, the screen is drawn by the painter (paint.h) in the
// terminal's own strings: one rendition sequence per change, the rendition
// left as it is between updates, the shortest cursor moves. The emulated
// screen is shown only when the program is about to wait for a key and none
// is already waiting, and then only the cells that look different, in one
// write. Input is read as it comes and its keys' strings told from typed
// characters here (keymap.h); the wait itself is a poll on the terminal and
// on the wake-up pipe of the signal handlers, so a program at a prompt uses
// no processor time.
#include "console/terminal.h"

// The library's constants and types only (attributes, colour numbers);
// nothing of its screen library is called.
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/keymap.h"
#include "console/paint.h"
#include "console/screen.h"
#include "console/window.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/test_delay.h"

namespace {

constexpr int escape_delay_ms = 25;
// How long a stream may keep the program waiting before the bar says so: a
// second, which a test may shorten with VELLUMTONE_TEST_WAITING_NOTICE_MS
// (platform/test_delay.h), read at the start.
constexpr int waiting_notice_default_ms = 1000;
int waiting_notice_ms = waiting_notice_default_ms;
// The screen is shown whole from 25 rows; at 24 its bottom row, the lower
// edge of the desktop's frame, is left out. Smaller terminals get a notice.
constexpr int least_rows = screen_rows - 1;
constexpr int input_fd = 0;
constexpr int output_fd = 1;

// The terminal's size, from the terminal itself (never LINES or COLUMNS).
int terminal_rows = 0;
int terminal_columns = 0;
// The modes the program runs in, and the bytes that take the screen and give
// it back (the alternate screen, the keypad's keys).
termios program_modes{};
std::string take_screen_bytes;
std::string give_back_bytes;
bool running = false;
bool shutting_down = false;
void (*shutdown_handler)() = nullptr;

// What the terminal shows now, and whether the notice about a too small
// terminal stands there instead of the screen.
PaintState shown;
bool notice_shown = false;
// The terminal's strings that the painter draws with.
PaintStrings paint_strings;

// How each cell byte is drawn (its glyph's bytes, or a character of the
// line-drawing set), and how each attribute is rendered.
std::array<PaintCell, 256> glyph_cells{};
std::array<Rendition, 256> renditions{};
bool colours = false;
bool bright_colours = false;

// The whole screen is to be drawn again at the next update (Ctrl-L).
bool redraw_wanted = false;

bool has_alternate_screen = false;

// The cursor: a steady block where the terminal's type can set its shape,
// given back at the end as the terminal said it was (or as the terminal's
// own default where it did not say); else the type's very visible cursor.
bool cursor_shape_settable = false;
int cursor_shape_before = 0;  // the number that sets it again; 0 the default
int cursor_visibility = 1;
constexpr int steady_block = 2;

KeyDecoder decoder;
std::deque<KeyStroke> pending_keys;
// What the terminal sent and is not yet taken apart into keys, the state of
// the locale's multibyte decoding, and the strings of the terminal's keys.
std::string input_bytes;
std::mbstate_t input_state{};
std::vector<KeySequence> key_sequences;

// The Linux console's screen memory (/dev/vcsaN: rows, columns, the
// cursor's column and row, then the cells), where the user may read and
// write it: kept from the start and put back at the end, since the console
// has no alternate screen.
int console_memory_fd = -1;
std::string console_memory;

[[noreturn]] void shut_down();
void write_bytes(const std::string& bytes);

bool codeset_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// Says on standard error what is missing for the screen to be shown (a
// terminal on both standard input and output, a terminal type that can show
// a full screen), or returns false when nothing is.
bool terminal_missing(const char* type) {
    const char* problem = nullptr;
    if (!::isatty(input_fd)) {
        problem = "standard input is not a terminal; start Vellumtone from a terminal window.";
    } else if (!::isatty(output_fd)) {
        problem = "standard output is not a terminal; Vellumtone shows its screen there.";
    } else if (type == nullptr || type[0] == '\0') {
        problem = "TERM is not set; set it to the type of your terminal (such as xterm-256color).";
    } else if (std::strcmp(type, "dumb") == 0) {
        problem =
            "the terminal type \"dumb\" cannot show a full screen; set TERM to the type of your "
            "terminal.";
    }
    if (problem == nullptr) return false;
    std::fprintf(stderr, "vellumtone: %s\n", problem);
    return true;
}

// What the terminal answered when asked at the start.
struct Answers {
    int utf8 = -1;          // 1: it shows UTF-8, 0: it does not, -1: it did not say
    int cursor_shape = -1;  // the number of its cursor's shape, -1: it did not say
};

// Finds `ESC [ row ; column R`, the terminal's report of the cursor's place,
// in `bytes`: its column, and the report taken out; -1 when it is not there.
int take_position_report(std::string& bytes) {
    for (std::size_t at = bytes.find("\033["); at != std::string::npos;
         at = bytes.find("\033[", at + 1)) {
        std::size_t i = at + 2;
        int numbers[2] = {0, 0};
        bool ok = true;
        for (int n = 0; n < 2 && ok; ++n) {
            const std::size_t first = i;
            while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - first < 4) {
                numbers[n] = numbers[n] * 10 + (bytes[i] - '0');
                ++i;
            }
            ok = i > first && i < bytes.size() && bytes[i] == (n == 0 ? ';' : 'R');
            ++i;
        }
        if (!ok) continue;
        bytes.erase(at, i - at);
        return numbers[1];
    }
    return -1;
}

// Finds the answer to the question for the cursor's shape, `ESC P 1 $ r N
// SP q ESC \`, or that it was not understood (`ESC P 0 $ r ESC \`): the
// shape's number or -1, the answer taken out.
int take_cursor_shape_report(std::string& bytes) {
    const std::size_t at = bytes.find("\033P");
    if (at == std::string::npos) return -1;
    const std::size_t end = bytes.find("\033\\", at);
    if (end == std::string::npos) return -1;
    const std::string body = bytes.substr(at + 2, end - at - 2);
    bytes.erase(at, end + 2 - at);
    if (body.size() < 6 || body.compare(0, 3, "1$r") != 0 ||
        body.compare(body.size() - 2, 2, " q") != 0) {
        return -1;
    }
    int shape = 0;
    for (std::size_t i = 3; i + 2 < body.size(); ++i) {
        if (body[i] < '0' || body[i] > '9') return -1;
        shape = shape * 10 + (body[i] - '0');
    }
    return shape;
}

// A question put to the terminal, and its modes to put back once it has
// answered.
struct Question {
    bool asked = false;
    bool ask_shape = false;
    termios modes{};
};

// Asks the terminal, before the screen is taken, whether it shows UTF-8 (a
// two-byte character written on the alternate screen or in the top-left
// corner, which is cleared anyway, and the cursor's place reported after
// it) and, with `ask_shape`, its cursor's shape. The answer is heard with
// hear_terminal; the program goes on starting meanwhile.
Question ask_terminal(bool ask_shape, const std::string& enter_screen,
                      const std::string& leave_screen, const std::string& home,
                      const std::string& report_position) {
    Question asked;
    asked.ask_shape = ask_shape;
    if (::tcgetattr(input_fd, &asked.modes) != 0) return asked;
    termios quiet_modes = asked.modes;
    quiet_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet_modes.c_cc[VMIN] = 0;
    quiet_modes.c_cc[VTIME] = 0;
    if (::tcsetattr(input_fd, TCSANOW, &quiet_modes) != 0) return asked;

    std::string question = enter_screen;
    if (ask_shape) question += "\033P$q q\033\\";
    question += home + "\xC3\xA9" + report_position + home + leave_screen;
    write_bytes(question);
    asked.asked = true;
    return asked;
}

// Waits for the answer to the question, for the cursor's place at most half
// a second, and puts the modes back; what the user typed meanwhile is kept
// in `typed`.
Answers hear_terminal(const Question& asked, std::string& typed) {
    Answers answers;
    if (!asked.asked) return answers;
    std::string heard;
    int column = -1;
    for (int waited = 0; column < 0 && waited < 500; waited += 10) {
        pollfd terminal{input_fd, POLLIN, 0};
        if (::poll(&terminal, 1, 10) < 0 && errno != EINTR) break;
        if (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) break;
        char bytes[256];
        const ssize_t n = ::read(input_fd, bytes, sizeof(bytes));
        if (n > 0) heard.append(bytes, static_cast<std::size_t>(n));
        column = take_position_report(heard);
    }
    ::tcsetattr(input_fd, TCSANOW, &asked.modes);
    if (column > 0) answers.utf8 = column == 2 ? 1 : 0;
    if (asked.ask_shape) answers.cursor_shape = take_cursor_shape_report(heard);
    typed = heard;
    return answers;
}

// How the screen's glyphs go out.
enum class Glyphs : std::uint8_t {
    unicode,       // as UTF-8
    eight_bit,     // in the locale's own one-byte character set where it has them
    line_drawing,  // the terminal's line-drawing set and ASCII
};

// Chooses the glyphs and the locale's characters: UTF-8 where the terminal
// shows it (the built-in C.UTF-8 for the characters when the user's locale
// is another), or where it did not say and the locale is UTF-8. A terminal
// that does not show UTF-8, or did not say under a locale of another
// character set (LANG=C, Latin-1), never gets a UTF-8 byte: its own
// character set, its line-drawing set and ASCII.
Glyphs choose_glyphs(int terminal_utf8) {
    const bool locale_utf8 = codeset_is_utf8();
    if (terminal_utf8 == 1 || (terminal_utf8 < 0 && locale_utf8)) {
        if (!locale_utf8 && std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
            std::setlocale(LC_CTYPE, "");
        }
        if (codeset_is_utf8()) return Glyphs::unicode;
    }
    if (codeset_is_utf8()) {
        // The terminal's characters are not UTF-8, so neither are its keys.
        std::setlocale(LC_CTYPE, "C");
        return Glyphs::line_drawing;
    }
    const char* codeset = nl_langinfo(CODESET);
    const bool ascii = codeset == nullptr || std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
    return ascii ? Glyphs::line_drawing : Glyphs::eight_bit;
}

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

// Terminfo capabilities as the bytes to send, padding expanded.
std::string collected;
int collect_byte(int byte) {
    collected.push_back(static_cast<char>(byte));
    return byte;
}

// Once the terminal is taken, padding that is not marked as needed is sent
// only where the terminal has no flow control and is at least as fast as
// its type's padding rate; before that, as the terminfo library pads.
bool screen_taken = false;
std::string without_padding(const char* value) {
    std::string out;
    for (const char* at = value; *at != '\0'; ++at) {
        if (at[0] == '$' && at[1] == '<') {
            const char* end = std::strchr(at, '>');
            if (end != nullptr && std::find(at, end, '/') == end) {
                at = end;
                continue;
            }
        }
        out.push_back(*at);
    }
    return out;
}
void collect(const char* value) {
    collected.clear();
    if (screen_taken) {
        const int rate = tigetnum("pb");
        const bool pads = tigetflag("xon") <= 0 && rate > 0 && ::cfgetospeed(&program_modes) != 0 &&
                          baudrate_of(::cfgetospeed(&program_modes)) >= rate;
        if (!pads) {
            tputs(without_padding(value).c_str(), 1, collect_byte);
            return;
        }
    }
    tputs(value, 1, collect_byte);
}
std::string capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    collect(value);
    return collected;
}
bool has_capability(const char* name) {
    char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// The bytes that set the cursor's shape `shape` (DECSCUSR), where the type
// has them.
std::string cursor_shape(int shape) {
    if (!cursor_shape_settable) return {};
    char* value = tigetstr("Ss");
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    collect(tiparm(value, shape));
    return collected;
}

void write_bytes(const std::string& bytes) {
    terminal_write_all(output_fd, bytes.data(), bytes.size(), ::write);
}

// How a letter of the line-drawing set is drawn: the character that the
// terminal's acsc pairs with it, in its line-drawing set; else the usual
// ASCII stand-in for the shape.
struct LineDrawing {
    char character = 0;
    bool in_set = false;
};
LineDrawing line_drawing_of(char letter) {
    const std::string pairs = [] {
        char* value = tigetstr("acsc");
        return value == nullptr || value == reinterpret_cast<char*>(-1) ? std::string()
                                                                        : std::string(value);
    }();
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == letter) return {pairs[i + 1], true};
    }
    static constexpr const char* stand_ins =
        "0#h#v+~oa:.vf'`+z>q-i#,<y<m+j+t+|!{*g#n++>u+o-p-r-s_}fw+-^l+k+x|";
    for (const char* at = stand_ins; at[0] != '\0'; at += 2) {
        if (at[0] == letter) return {at[1], false};
    }
    return {};
}

// Fills the glyph table: the Unicode glyph where it goes out as UTF-8 and
// takes one column, or where the locale's one-byte character set has it;
// else the terminal's line-drawing set, else ASCII. The glyphs are kept as
// the bytes that the locale's character set gives them.
void prepare_glyphs(Glyphs glyphs) {
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = cp437_to_unicode(static_cast<std::uint8_t>(code));
        const auto wide = static_cast<wchar_t>(glyph);
        const bool shown_as_is = glyphs == Glyphs::unicode
                                     ? ::wcwidth(wide) == 1
                                     : glyphs == Glyphs::eight_bit &&
                                           ::wctob(static_cast<wint_t>(glyph)) != EOF &&
                                           std::iswprint(static_cast<wint_t>(glyph));
        PaintCell& cell = glyph_cells[code];
        cell = PaintCell{};
        if (shown_as_is) {
            char bytes[MB_LEN_MAX];
            std::mbstate_t state{};
            const std::size_t length = std::wcrtomb(bytes, wide, &state);
            if (length != static_cast<std::size_t>(-1) && length <= cell.glyph.size()) {
                std::copy(bytes, bytes + length, cell.glyph.begin());
                cell.length = static_cast<std::uint8_t>(length);
                continue;
            }
        }
        const Cp437Fallback fallback = cp437_fallback(static_cast<std::uint8_t>(code));
        if (fallback.line_drawing != 0) {
            const LineDrawing drawn = line_drawing_of(fallback.line_drawing);
            if (drawn.character != 0) {
                cell.glyph[0] = drawn.character;
                cell.line_drawing = drawn.in_set;
                continue;
            }
        }
        cell.glyph[0] = fallback.ascii;
    }
}

// The terminal's colour number of a PC colour from 0 to 7.
int terminal_colour(int pc_colour) {
    static constexpr int order[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    return order[pc_colour & 7];
}

// The rendition of a PC attribute. With colours: its colours, a bright
// foreground as colours 8 to 15 where the terminal has 16, else bold; blink.
// Without colours the screen's layers still differ, as on a monochrome
// monitor: the dark backgrounds (black, and the desktop's blue) are the
// terminal's own, the lighter ones (the windows' red, the marks' light grey)
// reverse video; a bright foreground is bold. So a marked name, the message
// bar and the dialogs stand out from the desktop.
Rendition rendition_of(std::uint8_t attribute, attr_t light_background, attr_t bright_foreground) {
    Rendition r;
    r.blink = (attribute & 0x80) != 0;
    const bool bright = (attribute & 8) != 0;
    if (colours) {
        r.foreground = static_cast<std::int16_t>(terminal_colour(attribute & 7) +
                                                 (bright && bright_colours ? 8 : 0));
        r.background = static_cast<std::int16_t>(terminal_colour((attribute >> 4) & 7));
        r.bold = bright && !bright_colours;
        return r;
    }
    auto apply = [&](attr_t video) {
        if (video & A_REVERSE) r.reverse = true;
        if (video & A_STANDOUT) r.standout = true;
        if (video & A_UNDERLINE) r.underline = true;
        if (video & A_BOLD) r.bold = true;
    };
    if (((attribute >> 4) & 7) >= 2) apply(light_background);
    if (bright) apply(bright_foreground);
    return r;
}

void prepare_colours() {
    // Colours where the type has a number of colours and of pairs and a way
    // to set both the foreground and the background.
    const bool sets_colours = (has_capability("setaf") && has_capability("setab")) ||
                              (has_capability("setf") && has_capability("setb"));
    colours = tigetnum("colors") >= 0 && tigetnum("pairs") >= 0 && sets_colours;
    bright_colours = colours && tigetnum("colors") >= 16;
    // Without colours: reverse video, else standout, else underline for a
    // light background; bold, else underline if that is still free, for a
    // bright foreground.
    attr_t light_background = A_REVERSE;
    attr_t bright_foreground = A_BOLD;
    if (!colours) {
        attr_t has = A_NORMAL;
        if (has_capability("rev")) has |= A_REVERSE;
        if (has_capability("smso")) has |= A_STANDOUT;
        if (has_capability("smul")) has |= A_UNDERLINE;
        if (has_capability("bold")) has |= A_BOLD;
        light_background = (has & A_REVERSE)    ? A_REVERSE
                           : (has & A_STANDOUT) ? A_STANDOUT
                                                : (has & A_UNDERLINE);
        bright_foreground = (has & A_BOLD)                      ? A_BOLD
                            : (light_background != A_UNDERLINE) ? (has & A_UNDERLINE)
                                                                : A_NORMAL;
    }
    for (int attribute = 0; attribute < 256; ++attribute)
        renditions[attribute] =
            rendition_of(static_cast<std::uint8_t>(attribute), light_background, bright_foreground);
}

// A parameterised capability with its parameters, padding expanded; empty
// where the terminal has none.
std::string with_parameters(const char* name, int first, int second = 0) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    collect(tiparm(value, first, second));
    return collected;
}

// A parameterised capability of the painter's. The commonest form, literal
// bytes around one or two decimal numbers (as "ESC [ %i%p1%d ; %p2%d H"), no
// padding, is filled in here: the cursor's moves are the painter's
// commonest pieces, and it weighs several for every cell it goes to. Any
// other form goes through the terminfo library each time.
class ParameterStrings {
public:
    explicit ParameterStrings(const char* name) : name_(name) {
        const char* value = tigetstr(name);
        if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
        std::string_view rest(value);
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

    std::string of(int first, int second = 0) const {
        if (numbers_ == 0 || first < 0 || second < 0) return with_parameters(name_, first, second);
        std::string out = prefix_;
        append_number(out, first);
        out += middle_;
        if (numbers_ == 2) {
            append_number(out, second);
            out += suffix_;
        }
        return out;
    }

private:
    void append_number(std::string& out, int value) const {
        char digits[12];
        const auto end =
            std::to_chars(digits, digits + sizeof digits, value + (increment_ ? 1 : 0));
        out.append(digits, end.ptr);
    }

    const char* name_;
    int numbers_ = 0;  // 0: not of the common form
    bool increment_ = false;
    std::string prefix_, middle_, suffix_;
};

// A function giving a parameterised capability, or none where the terminal
// does not have it.
std::function<std::string(int)> parameterised(const char* name) {
    if (!has_capability(name)) return {};
    return [strings = std::make_shared<const ParameterStrings>(name)](int value) {
        return strings->of(value);
    };
}

// The strings that set each of the screen's colours (0 to 15) as the
// foreground and as the background, each worked out when first needed: a
// rendition change is the painter's commonest piece.
constexpr int colour_count = 16;
struct ColourStrings {
    const char* name = nullptr;  // setaf, setab, setf or setb
    bool pc_order = false;       // setf and setb number the colours as the PC does
    std::array<std::string, colour_count> strings;
    std::array<bool, colour_count> known{};

    const std::string& of(int colour) {
        static const std::string none;
        if (colour < 0 || colour >= colour_count) return none;
        const auto at = static_cast<std::size_t>(colour);
        if (!known[at]) {
            // In the PC's order red and blue swap places.
            const int number =
                pc_order ? (colour & ~5) | ((colour & 1) << 2) | ((colour & 4) >> 2) : colour;
            strings[at] = with_parameters(name, number);
            known[at] = true;
        }
        return strings[at];
    }
};
ColourStrings foreground_strings;
ColourStrings background_strings;

// The terminal's strings for the painter.
void prepare_painting() {
    PaintStrings& p = paint_strings;
    p = PaintStrings{};
    p.move_to = [strings = std::make_shared<const ParameterStrings>("cup")](int row, int column) {
        return strings->of(row, column);
    };
    p.column = parameterised("hpa");
    p.row = parameterised("vpa");
    p.right = parameterised("cuf");
    p.left = parameterised("cub");
    p.down = parameterised("cud");
    p.up = parameterised("cuu");
    p.erase = parameterised("ech");
    // The type's rep (repeat the last character) is never used: it is often
    // wrong for the terminal at hand (tmux and screen under a TERM of
    // xterm-256color, macOS Terminal), which then drops the repeated cells.
    foreground_strings = ColourStrings{};
    background_strings = ColourStrings{};
    if (colours) {
        const bool ansi = has_capability("setaf");
        foreground_strings.name = ansi ? "setaf" : "setf";
        background_strings.name = ansi ? "setab" : "setb";
        foreground_strings.pc_order = background_strings.pc_order = !ansi;
        if (has_capability(foreground_strings.name))
            p.foreground = [](int c) { return foreground_strings.of(c); };
        if (has_capability(background_strings.name))
            p.background = [](int c) { return background_strings.of(c); };
    }
    p.line_start = capability("cr");
    // A line feed goes straight down only while the terminal's line does
    // not turn it into a new line.
    termios modes{};
    const std::string down = capability("cud1");
    const bool translated =
        ::tcgetattr(output_fd, &modes) != 0 || ((modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR));
    if (down != "\n" || !translated) p.line_down = down;
    p.back = capability("cub1");
    p.clear_line = capability("el");
    p.clear_all = capability("clear");
    p.reset = capability("sgr0");
    p.bold = capability("bold");
    p.blink = capability("blink");
    p.reverse = capability("rev");
    p.standout = capability("smso");
    p.underline = capability("smul");
    p.enter_line_drawing = capability("smacs");
    p.leave_line_drawing = capability("rmacs");
    p.show_cursor = cursor_visibility == 2 ? capability("cvvis") : capability("cnorm");
    p.hide_cursor = capability("civis");
    const bool margins = tigetflag("am") > 0;
    const bool pending = tigetflag("xenl") > 0;
    p.wrap_pending = margins && pending;
    p.last_cell_scrolls = margins && !pending;
    // GNU screen (which names its windows in STY) erases in its own colours
    // unless told otherwise, whatever type a user gives its windows.
    p.erase_in_colour = tigetflag("bce") > 0 && std::getenv("STY") == nullptr;
}

// The bytes that bring the terminal's rendition and character set back to
// its own, before it is given back.
std::string plain_rendition() {
    return capability("sgr0") + capability("rmacs");
}

// The notice shown instead of the screen while the terminal is too small.
void show_notice() {
    char size[64];
    std::snprintf(size, sizeof(size), "This one has %d x %d.", terminal_columns, terminal_rows);
    const char* lines_of_notice[] = {"Vellumtone needs a terminal", "of at least 80 columns",
                                     "and 24 rows.", size, "Esc or q quits."};
    std::string bytes = plain_rendition() + capability("clear");
    for (int row = 0; row < 5 && row < terminal_rows; ++row) {
        bytes += with_parameters("cup", row, 0);
        bytes.append(lines_of_notice[row],
                     std::min<std::size_t>(std::strlen(lines_of_notice[row]),
                                           static_cast<std::size_t>(terminal_columns)));
    }
    bytes += capability("civis");
    write_bytes(bytes);
    notice_shown = true;
    shown.forget();
    redraw_wanted = false;
}

// Shows the emulated screen: only the cells that look different, then the
// cursor, in one write. A terminal of 24 rows shows the first 24.
void present() {
    if (!running || shutting_down) return;
    if (terminal_rows < least_rows || terminal_columns < screen_columns) {
        show_notice();
        return;
    }
    notice_shown = false;
    redraw_wanted = false;
    const int rows = terminal_rows < screen_rows ? terminal_rows : screen_rows;
    if (shown.rows != rows) shown = PaintState(rows, screen_columns);
    shown.right_edge = terminal_columns == screen_columns;
    shown.bottom_edge = terminal_rows == rows;
    static std::vector<PaintCell> wanted;
    wanted.resize(static_cast<std::size_t>(rows * screen_columns));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < screen_columns; ++column) {
            const Cell cell = screen_get(column + 1, row + 1);
            PaintCell& drawn = wanted[static_cast<std::size_t>(row * screen_columns + column)];
            drawn = glyph_cells[cell.character];
            drawn.rendition = renditions[cell.attribute];
        }
    }

    TextState state{};
    con_get_state(&state);
    int column = state.left + state.cursor_column - 1;
    int row = state.top + state.cursor_row - 1;
    if (column < 1) column = 1;
    if (column > screen_columns) column = screen_columns;
    if (row < 1) row = 1;
    if (row > rows) row = rows;
    write_bytes(paint_update(paint_strings, shown, wanted, row - 1, column - 1, true));
}

// Forgets what the terminal shows, so the next update draws everything.
void repaint_all() {
    shown.forget();
    present();
}

// Ctrl-L: another program may have written over the screen, moved the
// cursor and left its own video attributes or character set behind. Those
// are reset now and the whole screen is drawn at the next update.
void want_redraw() {
    // Besides the normal video attributes: the ordinary character set in
    // G0 where the terminal speaks ANSI (it may have been left at the
    // line-drawing set), the line-drawing set in G1, and G0 in use.
    std::string reset = capability("sgr0");
    if (capability("cup").rfind("\033[", 0) == 0) reset += "\033(B";
    reset += capability("enacs") + capability("rmacs") + cursor_shape(steady_block);
    write_bytes(reset);
    // The cursor may have been hidden: the update shows it again.
    shown.forget();
    redraw_wanted = true;
}

// Takes the terminal's size from the terminal; false where it does not say.
bool read_size() {
    winsize size{};
    if (::ioctl(output_fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return false;
    terminal_rows = size.ws_row;
    terminal_columns = size.ws_col;
    return true;
}

void take_new_size() {
    read_size();
    repaint_all();
}

// A capability as it is sent when the screen is taken and given back:
// its parameters filled in, its padding left out.
std::string unpadded(const char* name, int first = -1, int second = -1) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    const std::string bytes = first < 0 ? value : tiparm(value, first, second);
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes.compare(i, 2, "$<") == 0) {
            const std::size_t end = bytes.find('>', i);
            if (end != std::string::npos) {
                i = end;
                continue;
            }
        }
        out.push_back(bytes[i]);
    }
    return out;
}

// Takes the terminal: the program's modes, then the line-drawing set
// chosen, the alternate screen, the
// whole screen to scroll in, the plain rendition, no insert mode, margins
// that wrap, the keypad's keys, the cursor's shape, eight-bit input, and a
// cleared screen in the terminal's rendition with the cursor home, from
// which the painter starts.
void take_screen() {
    ::tcsetattr(output_fd, TCSADRAIN, &program_modes);
    write_bytes(unpadded("enacs") + take_screen_bytes + unpadded("csr", 0, terminal_rows - 1) +
                unpadded("sgr0") + unpadded("rmir") + unpadded("smam") + unpadded("smkx") +
                cursor_shape(steady_block) + unpadded("smm") + unpadded("clear"));
}

// Gives the screen back: the cursor to the bottom line, the normal screen,
// the keypad as it was. The modes are put back by the caller.
void give_back_screen() {
    write_bytes(unpadded("cup", terminal_rows - 1, 0) + give_back_bytes);
}

// Gives the terminal back for a suspend and takes it again on continuing.
void suspend() {
    write_bytes(plain_rendition() + cursor_shape(cursor_shape_before));
    give_back_screen();
    signals_restore_modes();
    signals_stop_self();
    read_size();
    take_screen();
    repaint_all();
}

void handle_signals() {
    const unsigned events = signals_take();
    if (events & signal_end) {
        process_set_status(128 + signals_end_signal());
        shut_down();
    }
    if (events & signal_suspend) suspend();
    if (events & signal_resume) {
        // Continued after a stop the program did not ask for: the modes and
        // the screen may have been changed meanwhile.
        ::tcsetattr(output_fd, TCSADRAIN, &program_modes);
        repaint_all();
    }
    if (events & signal_resize) take_new_size();
}

// Waits up to `milliseconds` for the terminal to have bytes to read. A
// terminal hung up or at its end has none: the key wait finds it lost.
bool input_within(int milliseconds) {
    pollfd terminal{input_fd, POLLIN, 0};
    if (::poll(&terminal, 1, milliseconds) <= 0) return false;
    if (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    int queued = 0;
    return ::ioctl(input_fd, FIONREAD, &queued) == 0 && queued > 0;
}

void act_on(const KeyEvent& event) {
    switch (event.kind) {
        case KeyEvent::Kind::key:
            pending_keys.push_back(event.stroke);
            break;
        case KeyEvent::Kind::quit:
            // Ctrl-C is the terminal's interrupt key, read here as a key:
            // the program ends as one interrupted does, with 128 + SIGINT.
            process_set_status(128 + SIGINT);
            shut_down();
            break;
        case KeyEvent::Kind::suspend:
            suspend();
            break;
        case KeyEvent::Kind::redraw:
            want_redraw();
            break;
    }
}

// Takes in what the terminal has already sent, without waiting.
void take_sent_bytes() {
    for (;;) {
        pollfd terminal{input_fd, POLLIN, 0};
        if (::poll(&terminal, 1, 0) <= 0 || !(terminal.revents & POLLIN)) return;
        int queued = 0;
        if (::ioctl(input_fd, FIONREAD, &queued) != 0 || queued <= 0) return;
        char bytes[4096];
        const ssize_t n =
            ::read(input_fd, bytes, std::min(sizeof(bytes), static_cast<std::size_t>(queued)));
        if (n <= 0) return;
        input_bytes.append(bytes, static_cast<std::size_t>(n));
    }
}

// The next unit of input from the bytes at hand: a key's string, or a
// character in the locale's character set. A key's string or a character
// begun is waited for, each further byte for at most the escape delay;
// bytes that still make no character stand for themselves. False when
// there are no bytes.
bool next_unit(TerminalInput& input) {
    if (input_bytes.empty()) return false;
    SequenceMatch match = match_key_sequence(key_sequences, input_bytes, false);
    while (match.kind == SequenceMatch::Kind::partial) {
        const std::size_t had = input_bytes.size();
        if (input_within(escape_delay_ms)) take_sent_bytes();
        match = match_key_sequence(key_sequences, input_bytes, input_bytes.size() == had);
    }
    if (match.kind == SequenceMatch::Kind::key) {
        input_bytes.erase(0, match.length);
        input = named(match.key);
        return true;
    }
    for (;;) {
        wchar_t wide = 0;
        std::mbstate_t state = input_state;
        const std::size_t length =
            std::mbrtowc(&wide, input_bytes.data(), input_bytes.size(), &state);
        if (length == static_cast<std::size_t>(-2)) {
            const std::size_t had = input_bytes.size();
            if (input_within(escape_delay_ms)) take_sent_bytes();
            if (input_bytes.size() > had) continue;
        }
        if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
            // Not a character of the locale's set: the byte as it is.
            input_state = std::mbstate_t{};
            input = typed(static_cast<unsigned char>(input_bytes[0]));
            input_bytes.erase(0, 1);
            return true;
        }
        input_state = state;
        input_bytes.erase(0, length == 0 ? 1 : length);
        input = typed(static_cast<char32_t>(wide));
        return true;
    }
}

// Reads everything the terminal has sent so far. It waits only while a
// key's string or an escape sequence is under way, for at most the escape
// delay.
void read_input() {
    for (;;) {
        take_sent_bytes();
        TerminalInput input{};
        if (!next_unit(input)) {
            const int patience = key_decoder_patience(decoder, escape_delay_ms);
            if (patience < 0) return;
            if (patience > 0 && input_within(patience)) continue;
            input = quiet();
        }
        KeyEvent events[2];
        const int count = key_decoder_feed(decoder, input, events);
        for (int i = 0; i < count; ++i) act_on(events[i]);
    }
}

// The terminal hung up, closed or at its end is lost: the program ends as a
// hang-up ends it (the kernel sends the session SIGHUP with it; whichever of
// the two is seen first, the status is the same, 128 + SIGHUP).
[[noreturn]] void lose_terminal() {
    process_set_status(128 + SIGHUP);
    shut_down();
}

// Blocks until the terminal has input or a signal has left word; the
// terminal lost ends the program.
void wait_for_input() {
    pollfd watched[2] = {{input_fd, POLLIN, 0}, {signals_wake_fd(), POLLIN, 0}};
    const int ready = ::poll(watched, 2, -1);
    if (ready < 0) {
        if (errno == EINTR) return;
        lose_terminal();
    }
    if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) lose_terminal();
    if (watched[0].revents & POLLIN) {
        // Readable with nothing to read is the end of the input.
        int queued = 0;
        if (::ioctl(input_fd, FIONREAD, &queued) != 0 || queued == 0) lose_terminal();
    }
}

// Takes in what the terminal has sent while `watched` (its entry for the
// terminal) says so; the terminal lost ends the program, as at the key wait.
void take_input_seen(const pollfd& watched) {
    if (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) lose_terminal();
    if (watched.revents & POLLIN) {
        int queued = 0;
        if (::ioctl(input_fd, FIONREAD, &queued) != 0 || queued == 0) lose_terminal();
        read_input();
    }
}

// The bar that says what the program waits for, as a message bar looks and
// in its width; a long name is cut so that "Esc cancels" still shows.
TextWindow* show_waiting_notice(const char* what) {
    constexpr std::size_t room = message_bar_width;
    std::string text =
        std::string("Waiting for ") + (what[0] != '\0' ? what : "the output") + "; Esc cancels";
    if (text.size() > room) {
        const std::string end = "...; Esc cancels";
        text = text.substr(0, room - end.size()) + end;
    }
    TextWindow* notice = open_window(1, 23, screen_columns, screen_rows, 1, 0x4F, 2, 0x40);
    center_line(text.c_str(), 0);
    present();
    return notice;
}

// Gathers keys; with `block` set, waits until there is one.
bool gather_keys(bool block) {
    for (;;) {
        handle_signals();
        read_input();
        // Keys typed while the notice stands are not for the hidden screen;
        // Esc or q there ends the program, as Ctrl-C does.
        if (notice_shown) {
            for (const KeyStroke& key : pending_keys) {
                if (key.character == 27 || key.character == 'q' || key.character == 'Q') {
                    shut_down();
                }
            }
            pending_keys.clear();
        }
        if (!pending_keys.empty()) return true;
        if (!block) return false;
        // Only where the program waits: a frame is then complete.
        if (redraw_wanted) present();
        wait_for_input();
    }
}

[[noreturn]] void shut_down() {
    if (!shutting_down) {
        shutting_down = true;
        pending_keys.clear();
        if (shutdown_handler != nullptr) shutdown_handler();
    }
    process_end();
}

// A key already typed is taken without an update: the screen is shown only
// once the program would wait, so a burst of typed-ahead keys costs one.
bool device_key_waiting(bool wait) {
    if (!running || shutting_down) return true;
    if (gather_keys(false)) return true;
    if (!wait) return false;
    present();
    return gather_keys(true);
}

KeyStroke device_take_key() {
    // Nothing can wait for a key once the terminal is given back.
    if (!running || shutting_down) return {13, 0x1C};
    if (pending_keys.empty() && !gather_keys(false)) {
        present();
        gather_keys(true);
    }
    const KeyStroke key = pending_keys.front();
    pending_keys.pop_front();
    return key;
}

void device_bell() {
    if (!running || shutting_down) return;
    const std::string ring = capability("bel");
    write_bytes(ring.empty() ? capability("flash") : ring);
}

const ConsoleDevice terminal_keyboard = {device_key_waiting, device_take_key, device_bell};

// The strings of the terminal's keys: its own from terminfo (those the PC
// keyboard has no key for among them, so that they are not taken for an Esc
// and letters), then the common forms of the cursor and function keys where
// the type names them otherwise, so that a terminal that does not quite
// match its type still gives keys.
std::vector<KeySequence> terminal_key_sequences() {
    std::vector<KeySequence> sequences;
    auto add = [&](const char* bytes, NamedKey key) {
        if (bytes == nullptr || bytes == reinterpret_cast<char*>(-1) || bytes[0] == '\0') return;
        const std::string_view string(bytes);
        for (const KeySequence& known : sequences)
            if (known.bytes == string) return;
        sequences.push_back({std::string(string), key});
    };
    // The type's strings are walked in the order of their names, as the
    // header's own capability names reach them: a look-up by name for each
    // would search the names again every time.
    const TERMTYPE* type = reinterpret_cast<const TERMTYPE*>(cur_term);
    for (int i = 0; i < STRCOUNT && strnames[i] != nullptr; ++i) {
        const char* name = strnames[i];
        if (name[0] == 'k') add(type->Strings[i], key_of_capability(name));
    }
    struct Variant {
        const char* sequence;
        NamedKey key;
    };
    using K = NamedKey;
    static const Variant variants[] = {
        {"\033[A", K::up},       {"\033OA", K::up},         {"\033[B", K::down},
        {"\033OB", K::down},     {"\033[C", K::right},      {"\033OC", K::right},
        {"\033[D", K::left},     {"\033OD", K::left},       {"\033[H", K::home},
        {"\033OH", K::home},     {"\033[1~", K::home},      {"\033[7~", K::home},
        {"\033[F", K::end},      {"\033OF", K::end},        {"\033[4~", K::end},
        {"\033[8~", K::end},     {"\033[2~", K::insert},    {"\033[3~", K::del},
        {"\033[5~", K::page_up}, {"\033[6~", K::page_down}, {"\033[Z", K::shift_tab},
        {"\033OM", K::enter},    {"\033OP", K::f1},         {"\033OQ", K::f2},
        {"\033OR", K::f3},       {"\033OS", K::f4},         {"\033[11~", K::f1},
        {"\033[12~", K::f2},     {"\033[13~", K::f3},       {"\033[14~", K::f4},
        {"\033[[A", K::f1},      {"\033[[B", K::f2},        {"\033[[C", K::f3},
        {"\033[[D", K::f4},      {"\033[[E", K::f5},        {"\033[15~", K::f5},
        {"\033[17~", K::f6},     {"\033[18~", K::f7},       {"\033[19~", K::f8},
        {"\033[20~", K::f9},     {"\033[21~", K::f10},      {"\033[23~", K::f11},
        {"\033[24~", K::f12},
    };
    for (const Variant& variant : variants) add(variant.sequence, variant.key);
    return sequences;
}

// Keeps the screen of the Linux console that standard output is, if the
// user may read and write its screen memory.
void save_console_memory() {
    const char* name = ::ttyname(output_fd);
    if (name == nullptr || std::strncmp(name, "/dev/tty", 8) != 0) return;
    const char* number = name + 8;
    if (number[0] == '\0' || std::strspn(number, "0123456789") != std::strlen(number)) return;
    const std::string path = std::string("/dev/vcsa") + number;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    unsigned char head[4];
    if (::pread(fd, head, sizeof(head), 0) != static_cast<ssize_t>(sizeof(head))) {
        ::close(fd);
        return;
    }
    const std::size_t size = sizeof(head) + std::size_t{head[0]} * head[1] * 2;
    std::string cells(size, '\0');
    if (::pread(fd, cells.data(), size, 0) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return;
    }
    console_memory = std::move(cells);
    console_memory_fd = fd;
}

// Puts the kept screen and cursor back, if the console still has its size.
void restore_console_memory() {
    if (console_memory_fd < 0) return;
    unsigned char head[4];
    if (::pread(console_memory_fd, head, sizeof(head), 0) == static_cast<ssize_t>(sizeof(head)) &&
        head[0] == static_cast<unsigned char>(console_memory[0]) &&
        head[1] == static_cast<unsigned char>(console_memory[1])) {
        ::pwrite(console_memory_fd, console_memory.data(), console_memory.size(), 0);
    }
    ::close(console_memory_fd);
    console_memory_fd = -1;
}

// The bytes that put the display back if the program dies on a signal.
void prepare_crash_restore() {
    std::string bytes = capability("sgr0") + capability("cnorm") +
                        cursor_shape(cursor_shape_before) + capability("rmkx");
    if (has_alternate_screen) {
        bytes += capability("rmcup");
    } else {
        bytes += capability("clear");
    }
    signals_set_restore(bytes.c_str(), output_fd);
}

}  // namespace

int terminal_start() {
    const char* type = std::getenv("TERM");
    if (terminal_missing(type)) return 1;
    std::setlocale(LC_CTYPE, "");
    int status = 0;
    if (setupterm(type, output_fd, &status) != OK) {
        if (status == -1) {
            std::fprintf(stderr, "vellumtone: no terminal description database was found.\n");
        } else {
            std::fprintf(stderr,
                         "vellumtone: the terminal type \"%s\" is not known here; set TERM to "
                         "the type of your terminal.\n",
                         type);
        }
        return 1;
    }
    const bool addressable = has_capability("cup");
    // What the questions at the start need.
    const std::string report_position = capability("u7");
    const std::string enter_screen = capability("smcup");
    const std::string leave_screen = capability("rmcup");
    const std::string home = capability("cup").empty() ? std::string() : [] {
        collected.clear();
        tputs(tiparm(tigetstr("cup"), 0, 0), 1, collect_byte);
        return collected;
    }();
    cursor_shape_settable = has_capability("Ss");
    const bool has_alternate_screen_type = !enter_screen.empty() && !leave_screen.empty();
    // Marked names need colours or at least one video attribute to stand
    // out from the others.
    const bool can_mark = has_capability("setaf") || has_capability("setf") ||
                          has_capability("rev") || has_capability("smso") ||
                          has_capability("bold") || has_capability("smul");
    if (!addressable) {
        std::fprintf(stderr,
                     "vellumtone: the terminal type \"%s\" cannot place the cursor, which the "
                     "screen needs.\n",
                     type);
        return 1;
    }
    if (!can_mark) {
        std::fprintf(stderr,
                     "vellumtone: the terminal type \"%s\" has neither colours nor reverse "
                     "video, bold or underline, which marked names need.\n",
                     type);
        return 1;
    }

    // The modes are saved before anything changes them; the program's own
    // are the terminal's without its line editing, echo, signal keys, flow
    // control and line-end translations, one byte at a time.
    signals_save_terminal(input_fd);
    if (::tcgetattr(input_fd, &program_modes) != 0) {
        std::fprintf(stderr, "vellumtone: cannot take over the terminal \"%s\".\n", type);
        return 1;
    }
    program_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    program_modes.c_lflag |= NOFLSH;
    program_modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL);
    program_modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    program_modes.c_cc[VMIN] = 1;
    program_modes.c_cc[VTIME] = 0;
    waiting_notice_ms =
        test_delay_ms("VELLUMTONE_TEST_WAITING_NOTICE_MS", waiting_notice_default_ms);
    if (signals_install() != 0) {
        std::fprintf(stderr, "vellumtone: cannot set up signal handling: %s.\n",
                     std::strerror(errno));
        return 1;
    }
    // Before anything is written over it.
    if (!has_alternate_screen_type) save_console_memory();
    // Asked only of terminals that can report the cursor's place; a type
    // that can set the cursor's shape is asked for it too.
    Question question;
    if (!report_position.empty()) {
        question =
            ask_terminal(cursor_shape_settable, enter_screen, leave_screen, home, report_position);
    }
    screen_taken = true;
    // The program gets ready while the terminal answers: nothing here
    // depends on the character type that the answer may still change.
    if (!read_size()) {
        terminal_rows = tigetnum("lines");
        terminal_columns = tigetnum("cols");
    }
    has_alternate_screen = has_alternate_screen_type;
    take_screen_bytes = has_alternate_screen ? unpadded("smcup") : std::string();
    give_back_bytes = (has_alternate_screen ? unpadded("rmcup") : std::string()) + unpadded("cr") +
                      unpadded("rmkx");
    // A steady block where the shape can be set; else the type's very
    // visible cursor (the Linux console's block) where it has one.
    if (!cursor_shape_settable && has_capability("cvvis") &&
        capability("cvvis") != capability("cnorm")) {
        cursor_visibility = 2;
    }
    prepare_colours();
    key_sequences = terminal_key_sequences();
    std::string typed;
    const Answers answers = hear_terminal(question, typed);
    cursor_shape_before = answers.cursor_shape >= 0 ? answers.cursor_shape : 0;
    const Glyphs glyphs = choose_glyphs(answers.utf8);
    // Keys typed while the terminal answered come first.
    input_bytes = typed;
    input_state = std::mbstate_t{};
    prepare_glyphs(glyphs);
    prepare_crash_restore();
    take_screen();
    prepare_painting();
    shown = PaintState(terminal_rows < screen_rows ? terminal_rows : screen_rows, screen_columns);
    shown.cleared();
    shown.cursor_shown = 1;
    notice_shown = false;
    running = true;
    return 0;
}

bool terminal_write_all(int fd, const char* bytes, std::size_t length,
                        ssize_t (*write_some)(int fd, const void* bytes, std::size_t length)) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = write_some(fd, bytes + done, length - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

StreamWait terminal_wait_for_stream(int fd, short events, const char* what) {
    if (!running || shutting_down) return StreamWait::give_up;
    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now();
    TextWindow* notice = nullptr;
    StreamWait result = StreamWait::retry;
    for (;;) {
        int timeout = -1;
        if (notice == nullptr) {
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start);
            timeout = waited.count() >= waiting_notice_ms
                          ? 0
                          : waiting_notice_ms - static_cast<int>(waited.count());
            if (timeout == 0) {
                notice = show_waiting_notice(what);
                timeout = -1;
            }
        }
        pollfd watched[3] = {
            {fd, events, 0}, {input_fd, POLLIN, 0}, {signals_wake_fd(), POLLIN, 0}};
        if (::poll(watched, 3, timeout) < 0 && errno != EINTR) {
            result = StreamWait::give_up;
            break;
        }
        // Ctrl-C, a signal to end, or the terminal lost end the program here
        // as at any key wait; Esc gives the stream up; other keys are not
        // for this wait and are dropped.
        handle_signals();
        take_input_seen(watched[1]);
        bool escape = false;
        for (const KeyStroke& key : pending_keys)
            if (key.character == 27) escape = true;
        pending_keys.clear();
        if (escape) {
            result = StreamWait::give_up;
            break;
        }
        // Ready, or ended or failed: the read or write itself tells which.
        if (watched[0].revents != 0) break;
    }
    if (notice != nullptr) {
        close_window(notice);
        present();
    }
    return result;
}

PortResult terminal_wait_for_midi(int fd, short events, int timeout_ms) {
    if (!running || shutting_down) return PortResult::cancelled;
    present();
    pollfd watched[3] = {{fd, events, 0}, {input_fd, POLLIN, 0}, {signals_wake_fd(), POLLIN, 0}};
    if (::poll(watched, 3, timeout_ms) < 0 && errno != EINTR) return PortResult::cancelled;
    handle_signals();
    take_input_seen(watched[1]);
    bool escape = false;
    for (const KeyStroke& key : pending_keys)
        if (key.character == 27) escape = true;
    pending_keys.clear();
    return escape ? PortResult::cancelled : PortResult::ok;
}

const ConsoleDevice* terminal_device() {
    return &terminal_keyboard;
}

void terminal_set_shutdown(void (*handler)()) {
    shutdown_handler = handler;
}

void terminal_stop() {
    if (!running) return;
    running = false;
    // No update here: the screen the program put back at its end is its own
    // emulated one; the user's screen comes back with the normal screen.
    write_bytes(plain_rendition());
    give_back_screen();
    std::string bytes = capability("cnorm") + cursor_shape(cursor_shape_before);
    if (!has_alternate_screen) bytes += capability("clear");
    write_bytes(bytes);
    restore_console_memory();
    signals_restore_modes();
}
