// Turning what the terminal sends into the PC keyboard's keystrokes: a
// character code and a scan code. Pure: the backend reads the terminal and
// feeds the units it read here one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/device.h"

// Keys that the terminal's key strings name, rather than characters.
enum class NamedKey : std::uint8_t {
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    backspace,
    enter,
    shift_tab,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    other,  // a key the PC keyboard has no code for
};

// One unit of terminal input: a typed character, a named key, or word that
// nothing more arrived within the time the decoder asked to wait.
struct TerminalInput {
    enum class Kind : std::uint8_t { character, named, quiet };
    Kind kind;
    char32_t character;
    NamedKey key;
};

constexpr TerminalInput typed(char32_t c) {
    return {TerminalInput::Kind::character, c, NamedKey::other};
}
constexpr TerminalInput named(NamedKey k) {
    return {TerminalInput::Kind::named, 0, k};
}
constexpr TerminalInput quiet() {
    return {TerminalInput::Kind::quiet, 0, NamedKey::other};
}

// What a unit of input means to the program: a keystroke, Ctrl-C (end the
// program), Ctrl-Z (suspend it) or Ctrl-L (draw the whole screen again).
struct KeyEvent {
    enum class Kind : std::uint8_t { key, quit, suspend, redraw };
    Kind kind;
    KeyStroke stroke;
};

// The decoder's memory between units: an Esc not yet known to be a key of
// its own, or the escape sequence being swallowed.
struct KeyDecoder {
    enum class State : std::uint8_t {
        idle,
        escape,
        control_sequence,
        single_shift,
        device_string,
        device_string_escape,
    };
    State state = State::idle;
    int sequence_length = 0;  // bytes of the sequence after ESC [, ESC O or ESC P
};

// How long the backend should wait for the next unit before it feeds
// quiet(): -1 for as long as it takes, else milliseconds.
int key_decoder_patience(const KeyDecoder& decoder, int escape_delay_ms);

// Feeds one unit; writes the events it completes (at most two) to `events`
// and returns their number.
int key_decoder_feed(KeyDecoder& decoder, TerminalInput input, KeyEvent events[2]);

// The character code of a typed character that the PC's set has no glyph
// for; its KeyStroke still carries the character itself.
constexpr std::uint8_t unmapped_character = '?';

// The PC keystroke of a named key; scan code 0 for NamedKey::other.
KeyStroke key_for_named(NamedKey key);
// The PC scan code of the key that types the ASCII character `c` on a US
// keyboard (shifted or not), or 0 when none does.
std::uint8_t scan_code_for(char32_t c);

// The byte strings that the terminal sends for its keys (its terminfo key
// strings, then the common forms of the cursor and function keys), each with
// the key it names; NamedKey::other for keys the PC keyboard has no code for.
struct KeySequence {
    std::string bytes;
    NamedKey key;
};

// What the bytes at the front of the terminal's input are: a whole key's
// string (`length` bytes, naming `key`), or the start of one that may still
// be completed, or neither (the first character stands for itself). Of
// strings that begin one another, the longest wins; where more bytes could
// still make a longer one, `complete` says whether to wait no longer (the
// escape delay has passed).
struct SequenceMatch {
    enum class Kind : std::uint8_t { none, partial, key };
    Kind kind;
    std::size_t length;
    NamedKey key;
};
SequenceMatch match_key_sequence(const std::vector<KeySequence>& sequences, std::string_view input,
                                 bool complete);

// Adds the string `bytes` of `key`, unless it is empty or already there:
// the string added first keeps its key.
void add_key_sequence(std::vector<KeySequence>& sequences, std::string_view bytes, NamedKey key);
// Adds the common forms of the cursor and function keys (xterm's, the VT
// keyboards', the Linux console's), so that a terminal that does not quite
// match its type still gives keys.
void add_common_key_sequences(std::vector<KeySequence>& sequences);

// A key string of the terminal's own and the key it names.
struct KeyString {
    std::string_view bytes;
    NamedKey key;
};
// The whole table at once: `own` in order, then the common forms, each
// string once (the first keeps its key) and empty ones left out, as
// add_key_sequence for each of `own` and then add_common_key_sequences
// give, without searching the table for every string added.
std::vector<KeySequence> key_table(const std::vector<KeyString>& own);

// The key named by a terminfo key capability (such as "kcuu1" or "kf5"), or
// NamedKey::other.
NamedKey key_of_capability(std::string_view name);
