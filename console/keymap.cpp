#include "console/keymap.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "console/cp437.h"
#include "console/pc_keys.h"

namespace {

// The longest device control string taken as one: a terminal's answer is a
// few dozen bytes, and keys typed after a broken one must not vanish for long.
constexpr int longest_device_string = 256;

// Scan codes of the printable ASCII characters, from 0x20 (space) to 0x7E.
constexpr std::array<std::uint8_t, 95> printable_scans = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

KeyEvent key_event(KeyStroke stroke) {
    return {KeyEvent::Kind::key, stroke};
}

// The meaning of a typed character on its own. Returns 0 or 1 events.
int decode_character(char32_t c, KeyEvent* event) {
    switch (c) {
        case 3:
            *event = {KeyEvent::Kind::quit, {3, scan_code_for('c')}};
            return 1;
        case 26:
            *event = {KeyEvent::Kind::suspend, {26, scan_code_for('z')}};
            return 1;
        case 12:
            *event = {KeyEvent::Kind::redraw, {12, scan_code_for('l')}};
            return 1;
        case 13:
            *event = key_event(enter_stroke);
            return 1;
        case 8:
        case 127:
            *event = key_event(backspace_stroke);
            return 1;
        case 9:
            *event = key_event(tab_stroke);
            return 1;
        case 27:
            *event = key_event(esc_stroke);
            return 1;
        default:
            break;
    }
    if (c >= 1 && c < 0x20) {
        // Ctrl and a key: the key of the character 0x40 above (Ctrl-A the
        // A's, Ctrl-^ the 6's).
        *event = key_event({static_cast<std::uint8_t>(c), scan_code_for(c + 0x40)});
        return 1;
    }
    if (c >= 0x20 && c <= 0x7E) {
        *event = key_event({static_cast<std::uint8_t>(c), scan_code_for(c), c});
        return 1;
    }
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0x80 && c < 0xA0)) return 0;
    // Anything else is a glyph of the PC's character set, typed on the PC
    // with Alt and the keypad: it has no scan code. A character outside the
    // set comes as a '?' to whatever reads character codes, and as itself to
    // the line editor, which keeps it in a file name.
    const int code = cp437_from_unicode(c);
    const auto character = static_cast<std::uint8_t>(code > 0 ? code : unmapped_character);
    *event = key_event({character, 0, c});
    return 1;
}

// The meaning of a unit when no escape sequence is under way.
int decode_idle(KeyDecoder& decoder, TerminalInput input, KeyEvent* events) {
    switch (input.kind) {
        case TerminalInput::Kind::quiet:
            return 0;
        case TerminalInput::Kind::named: {
            const KeyStroke stroke = key_for_named(input.key);
            if (stroke.character == 0 && stroke.scan == 0) return 0;
            events[0] = key_event(stroke);
            return 1;
        }
        case TerminalInput::Kind::character:
            if (input.character == 27) {
                decoder.state = KeyDecoder::State::escape;
                return 0;
            }
            return decode_character(input.character, events);
    }
    return 0;
}

bool is_character(TerminalInput input) {
    return input.kind == TerminalInput::Kind::character;
}

// After an Esc: the start of an escape sequence, Alt and a key, or the Esc
// on its own.
int feed_escape(KeyDecoder& decoder, TerminalInput input, KeyEvent* events) {
    using State = KeyDecoder::State;
    decoder.state = State::idle;
    if (input.kind == TerminalInput::Kind::quiet) {
        events[0] = key_event(esc_stroke);
        return 1;
    }
    if (is_character(input) && (input.character == '[' || input.character == 'O')) {
        decoder.state = input.character == '[' ? State::control_sequence : State::single_shift;
        decoder.sequence_length = 0;
        return 0;
    }
    if (is_character(input) && input.character == 'P') {
        // ESC P: a device control string, such as a terminal's answer
        // about its cursor shape that came in late.
        decoder.state = State::device_string;
        decoder.sequence_length = 0;
        return 0;
    }
    if (is_character(input) && input.character >= 0x20 && input.character <= 0x7E) {
        // Alt and a key: no character code, the key's scan code.
        events[0] = key_event({0, scan_code_for(input.character)});
        return 1;
    }
    // A key of its own after the Esc.
    events[0] = key_event(esc_stroke);
    return 1 + decode_idle(decoder, input, events + 1);
}

// ESC [, parameters and intermediates (0x20 to 0x3F), a final byte (0x40 to
// 0x7E): a key whose string the terminal's type does not name, swallowed.
int feed_control_sequence(KeyDecoder& decoder, TerminalInput input, KeyEvent* events) {
    using State = KeyDecoder::State;
    if (input.kind == TerminalInput::Kind::quiet) {
        decoder.state = State::idle;
        if (decoder.sequence_length > 0) return 0;
        events[0] = key_event({0, scan_code_for('[')});  // Alt+[
        return 1;
    }
    if (is_character(input) && input.character >= 0x20 && input.character <= 0x3F) {
        ++decoder.sequence_length;
        return 0;
    }
    if (is_character(input) && input.character == '[' && decoder.sequence_length == 0) {
        // ESC [ [ and one letter: a function key of the Linux console.
        decoder.state = State::single_shift;
        decoder.sequence_length = 1;
        return 0;
    }
    decoder.state = State::idle;
    if (is_character(input) && input.character >= 0x40 && input.character <= 0x7E) return 0;
    // The sequence broke off; what came is a key of its own.
    return decode_idle(decoder, input, events);
}

// ESC O and one character (or ESC [ [ and one): swallowed.
int feed_single_shift(KeyDecoder& decoder, TerminalInput input, KeyEvent* events) {
    decoder.state = KeyDecoder::State::idle;
    if (input.kind == TerminalInput::Kind::quiet) {
        if (decoder.sequence_length > 0) return 0;
        events[0] = key_event({0, scan_code_for('O')});  // Alt+O
        return 1;
    }
    if (is_character(input) && input.character >= 0x20 && input.character <= 0x7E) return 0;
    return decode_idle(decoder, input, events);
}

// Everything of a device control string up to its terminator (ESC and a
// backslash) is swallowed.
int feed_device_string(KeyDecoder& decoder, TerminalInput input, KeyEvent* events) {
    if (input.kind == TerminalInput::Kind::quiet) {
        decoder.state = KeyDecoder::State::idle;
        if (decoder.sequence_length > 0) return 0;
        events[0] = key_event({0, scan_code_for('P')});  // Alt+P
        return 1;
    }
    if (is_character(input) && input.character == 27) {
        decoder.state = KeyDecoder::State::device_string_escape;
        return 0;
    }
    if (++decoder.sequence_length > longest_device_string) decoder.state = KeyDecoder::State::idle;
    return 0;
}

}  // namespace

std::uint8_t scan_code_for(char32_t c) {
    if (c < 0x20 || c > 0x7E) return 0;
    return printable_scans[c - 0x20];
}

KeyStroke key_for_named(NamedKey key) {
    switch (key) {
        case NamedKey::up:
            return up_stroke;
        case NamedKey::down:
            return down_stroke;
        case NamedKey::left:
            return left_stroke;
        case NamedKey::right:
            return right_stroke;
        case NamedKey::home:
            return home_stroke;
        case NamedKey::end:
            return end_stroke;
        case NamedKey::page_up:
            return page_up_stroke;
        case NamedKey::page_down:
            return page_down_stroke;
        case NamedKey::insert:
            return insert_stroke;
        case NamedKey::del:
            return delete_stroke;
        case NamedKey::backspace:
            return backspace_stroke;
        case NamedKey::enter:
            return enter_stroke;
        case NamedKey::shift_tab:
            return shift_tab_stroke;
        case NamedKey::f11:
            return f11_stroke;
        case NamedKey::f12:
            return f12_stroke;
        case NamedKey::other:
            return {0, 0};
        default:
            break;
    }
    // F1 to F10 have consecutive scan codes.
    const int index = static_cast<int>(key) - static_cast<int>(NamedKey::f1);
    return {0, static_cast<std::uint8_t>(scan_f1 + index)};
}

int key_decoder_patience(const KeyDecoder& decoder, int escape_delay_ms) {
    switch (decoder.state) {
        case KeyDecoder::State::idle:
            return -1;
        // The backend has already waited out the escape delay before it
        // gave a lone ESC: whatever belongs to it is there now.
        case KeyDecoder::State::escape:
            return 0;
        default:
            return escape_delay_ms;
    }
}

int key_decoder_feed(KeyDecoder& decoder, TerminalInput input, KeyEvent events[2]) {
    using State = KeyDecoder::State;
    switch (decoder.state) {
        case State::idle:
            return decode_idle(decoder, input, events);
        case State::escape:
            return feed_escape(decoder, input, events);
        case State::control_sequence:
            return feed_control_sequence(decoder, input, events);
        case State::single_shift:
            return feed_single_shift(decoder, input, events);
        case State::device_string:
            return feed_device_string(decoder, input, events);
        case State::device_string_escape:
            decoder.state = State::idle;
            if (is_character(input) && input.character == '\\') return 0;
            // No terminator: the Esc starts whatever comes next.
            decoder.state = State::escape;
            return feed_escape(decoder, input, events);
    }
    return 0;
}

SequenceMatch match_key_sequence(const std::vector<KeySequence>& sequences, std::string_view input,
                                 bool complete) {
    SequenceMatch best{SequenceMatch::Kind::none, 0, NamedKey::other};
    bool longer_possible = false;
    for (const KeySequence& sequence : sequences) {
        const std::string_view bytes = sequence.bytes;
        if (bytes.empty()) continue;
        if (bytes.size() <= input.size()) {
            if (input.compare(0, bytes.size(), bytes) == 0 && bytes.size() > best.length) {
                best = {SequenceMatch::Kind::key, bytes.size(), sequence.key};
            }
        } else if (bytes.compare(0, input.size(), input) == 0) {
            longer_possible = true;
        }
    }
    if (longer_possible && !complete) return {SequenceMatch::Kind::partial, 0, NamedKey::other};
    return best;
}

NamedKey key_of_capability(std::string_view name) {
    struct Name {
        std::string_view capability;
        NamedKey key;
    };
    // In the order of the names, for a search by halves.
    static constexpr Name names[] = {
        {"ka1", NamedKey::home},     {"ka3", NamedKey::page_up},   {"kbs", NamedKey::backspace},
        {"kc1", NamedKey::end},      {"kc3", NamedKey::page_down}, {"kcbt", NamedKey::shift_tab},
        {"kcub1", NamedKey::left},   {"kcud1", NamedKey::down},    {"kcuf1", NamedKey::right},
        {"kcuu1", NamedKey::up},     {"kdch1", NamedKey::del},     {"kend", NamedKey::end},
        {"kent", NamedKey::enter},   {"kf1", NamedKey::f1},        {"kf10", NamedKey::f10},
        {"kf11", NamedKey::f11},     {"kf12", NamedKey::f12},      {"kf2", NamedKey::f2},
        {"kf3", NamedKey::f3},       {"kf4", NamedKey::f4},        {"kf5", NamedKey::f5},
        {"kf6", NamedKey::f6},       {"kf7", NamedKey::f7},        {"kf8", NamedKey::f8},
        {"kf9", NamedKey::f9},       {"kfnd", NamedKey::home},     {"khome", NamedKey::home},
        {"kich1", NamedKey::insert}, {"knp", NamedKey::page_down}, {"kpp", NamedKey::page_up},
        {"kslt", NamedKey::end},
    };
    static_assert(
        std::is_sorted(std::begin(names), std::end(names),
                       [](const Name& a, const Name& b) { return a.capability < b.capability; }));
    const Name* found = std::lower_bound(
        std::begin(names), std::end(names), name,
        [](const Name& n, std::string_view wanted) { return n.capability < wanted; });
    if (found != std::end(names) && found->capability == name) return found->key;
    return NamedKey::other;
}

void add_key_sequence(std::vector<KeySequence>& sequences, std::string_view bytes, NamedKey key) {
    if (bytes.empty()) return;
    for (const KeySequence& known : sequences)
        if (known.bytes == bytes) return;
    sequences.push_back({std::string(bytes), key});
}

namespace {

struct Variant {
    const char* sequence;
    NamedKey key;
};
using K = NamedKey;
constexpr Variant common_variants[] = {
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

}  // namespace

void add_common_key_sequences(std::vector<KeySequence>& sequences) {
    for (const Variant& variant : common_variants)
        add_key_sequence(sequences, variant.sequence, variant.key);
}

std::vector<KeySequence> key_table(const std::vector<KeyString>& own) {
    const std::size_t count = own.size() + std::size(common_variants);
    std::vector<KeySequence> table;
    table.reserve(count);
    // The strings already in the table, by a hash of their bytes (FNV-1a),
    // in a table of slots at most half full; -1 is a free slot.
    std::size_t slots = 64;
    while (slots < 2 * count) slots *= 2;
    std::vector<int> slot_of(slots, -1);
    auto add = [&](std::string_view bytes, NamedKey key) {
        if (bytes.empty()) return;
        std::uint32_t hash = 2166136261u;
        for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
        for (std::size_t at = hash & (slots - 1);; at = (at + 1) & (slots - 1)) {
            if (slot_of[at] < 0) {
                slot_of[at] = static_cast<int>(table.size());
                table.push_back({std::string(bytes), key});
                return;
            }
            if (table[static_cast<std::size_t>(slot_of[at])].bytes == bytes) return;
        }
    };
    for (const KeyString& key : own) add(key.bytes, key.key);
    for (const Variant& variant : common_variants) add(variant.sequence, variant.key);
    return table;
}
