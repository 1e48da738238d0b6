// The terminal type's description, read through ncurses' terminfo library:
// the only code that calls it. A capability is asked for by its name: a
// string comes back as the bytes to send (empty where the type has none),
// with its parameters filled in where it takes them; flags and numbers come
// back as they are.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reads the description of the terminal type `type` for the terminal on
// `fd`. False where it cannot; `no_database` then says that there is no
// terminfo database at all, rather than no entry for the type (a name too
// long to be a type's is no entry).
bool terminfo_load(const char* type, int fd, bool& no_database);

// Whether the type has the string capability `name`.
bool terminfo_has(const char* name);
// Whether the type's flag `name` is set.
bool terminfo_flag(const char* name);
// The type's number `name`: negative where it has none.
int terminfo_number(const char* name);

// How the padding in a string ("$<5>", "$<2/>") is sent.
enum class Padding : std::uint8_t {
    as_needed,  // where the type marks it as needed ('/'), or the line needs it
    left_out,   // not at all: every padding taken out of the string
};

// Padding to be sent stands in a string as padding_mark followed by one byte,
// the pause in milliseconds (1 to longest_pause_ms); terminal_write pauses
// there. No byte of a terminfo string or of a glyph is ever 0.
constexpr char padding_mark = '\0';
// The longest pause for one padding. Types that need padding at all ask for
// a few milliseconds (a VT100's clear, the longest of the common ones, for
// 50); a description asking for seconds is broken or hostile, and the
// screen would take that long for every string that has it. 50 ms still
// covers every real terminal's needs and keeps the start and each update
// quick.
constexpr int longest_pause_ms = 50;

// The string capability `name` as the bytes to send.
std::string terminfo_string(const char* name, Padding padding = Padding::as_needed);
// The parameterised string `name` with `first` and `second` filled in.
std::string terminfo_fill(const char* name, int first, int second = 0,
                          Padding padding = Padding::as_needed);
// `bytes` without the pauses of padding_mark.
std::string without_pauses(std::string_view bytes);
// The string `name` exactly as the description holds it (such as acsc's
// pairs of letters), with no padding or parameters worked on.
std::string_view terminfo_text(const char* name);

// Padding that a string does not mark as needed is sent only where the line
// has no flow control and is at least as fast as the type's padding rate
// (`speed` is the line's output speed; terminfo_load takes the speed of the
// line it is given).
void terminfo_pad_for_line(speed_t speed);

// A parameterised string read once, to fill in many times: the same bytes as
// terminfo_fill. Its commonest form, literal bytes around one or two decimal
// numbers (as "ESC [ %i%p1%d ; %p2%d H"), no padding, is filled in here
// without the library: the cursor's moves are the painter's commonest
// pieces, and it weighs several for every cell it goes to.
class TerminfoParameters {
public:
    explicit TerminfoParameters(const char* name);
    std::string fill(int first, int second = 0) const;

    // The common form's pieces: the numbers it takes (0 where the string is
    // of another form), the bytes before, between and after them, and
    // whether each number is sent one higher (%i).
    int numbers() const { return numbers_; }
    const std::string& prefix() const { return prefix_; }
    const std::string& middle() const { return middle_; }
    const std::string& suffix() const { return suffix_; }
    bool increments() const { return increment_; }

private:
    void append_number(std::string& out, int value) const;

    const char* name_;
    int numbers_ = 0;  // 0: not of the common form
    bool increment_ = false;
    std::string prefix_, middle_, suffix_;
};

// A key string of the type: the capability's name ("kcuu1") and its bytes.
struct TerminfoKey {
    std::string_view name;
    std::string_view bytes;
};
// Every key string the type has, in the order of the library's table of
// capability names.
std::vector<TerminfoKey> terminfo_keys();
