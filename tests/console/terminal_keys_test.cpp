// What the terminal sends, turned into the PC keyboard's keystrokes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/keymap.h"

namespace {

// Feeds hand-made terminal input to the key decoder and compares the events that come out, as
// kind, character code and scan code, with the PC keystrokes expected. Most tests go through
// decode, which runs a list of inputs through one new decoder; those on typed characters and
// waiting times feed a decoder directly, because they look at fields or state that decode drops.
// The last two tests leave the decoder out and check the tables beneath it: key strings matched in
// raw bytes, and terminfo capability names mapped to keys.
struct Outcome {
    KeyEvent::Kind kind;
    int character;
    int scan;
    bool operator==(const Outcome&) const = default;
};

// Shorthand for an ordinary keystroke; quit, suspend and redraw events are written out with their
// kind where they are expected.
Outcome key(int character, int scan) {
    return {KeyEvent::Kind::key, character, scan};
}

// The decoder lives for one call, so a pending Esc carries over between the inputs of a list but
// not into the next call. One input can yield two events, hence the array of two: after Esc, which
// gives nothing yet, Enter brings out both the Esc and the Enter.
std::vector<Outcome> decode(const std::vector<TerminalInput>& inputs) {
    KeyDecoder decoder;
    std::vector<Outcome> out;
    for (const TerminalInput& input : inputs) {
        KeyEvent events[2];
        const int count = key_decoder_feed(decoder, input, events);
        for (int i = 0; i < count; ++i) {
            out.push_back({events[i].kind, events[i].stroke.character, events[i].stroke.scan});
        }
    }
    return out;
}

// Each char32_t is a whole code point, so one character becomes exactly one input. Named keys and
// quiet() cannot be written this way and have to be added to the list separately.
std::vector<TerminalInput> text(const std::u32string& characters) {
    std::vector<TerminalInput> inputs;
    for (char32_t c : characters) inputs.push_back(typed(c));
    return inputs;
}

std::string show_bytes(const std::string& bytes) {
    std::string out;
    // Taken as unsigned, a byte above 0x7F stays positive and prints as two hex digits; ESC comes
    // out as \x1B. The longest item is four characters and its terminating null, which fits the
    // buffer.
    for (unsigned char b : bytes) {
        char item[8];
        std::snprintf(item, sizeof(item), b < 0x20 || b > 0x7E ? "\\x%02X" : "%c", b);
        out += item;
    }
    return out;
}

std::string show(const std::vector<Outcome>& outcomes) {
    std::string out;
    for (const Outcome& o : outcomes) {
        char item[48];
        std::snprintf(item, sizeof(item), "(%d %d %d)", int(o.kind), int(o.character), int(o.scan));
        out += item;
    }
    return out;
}

TEST(TerminalKeys, NamedKeysGiveThePcScanCodes) {
    struct Case {
        NamedKey key;
        int character;
        int scan;
    };
    // Keys without a character carry 0 and are told apart by scan code alone. The codes cannot be
    // computed from the key's number: F10 is 0x44 but F11 is 0x85.
    const Case cases[] = {
        {NamedKey::f1, 0, 0x3B},      {NamedKey::f2, 0, 0x3C},        {NamedKey::f9, 0, 0x43},
        {NamedKey::f10, 0, 0x44},     {NamedKey::f11, 0, 0x85},       {NamedKey::f12, 0, 0x86},
        {NamedKey::up, 0, 0x48},      {NamedKey::down, 0, 0x50},      {NamedKey::left, 0, 0x4B},
        {NamedKey::right, 0, 0x4D},   {NamedKey::home, 0, 0x47},      {NamedKey::end, 0, 0x4F},
        {NamedKey::page_up, 0, 0x49}, {NamedKey::page_down, 0, 0x51}, {NamedKey::insert, 0, 0x52},
        {NamedKey::del, 0, 0x53},     {NamedKey::backspace, 8, 0x0E}, {NamedKey::enter, 13, 0x1C},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode({named(c.key)}), std::vector<Outcome>{key(c.character, c.scan)})
            << "key " << int(c.key);
    }
    // A key the terminal names but the PC lacks gives no event at all, not an event with zeros.
    EXPECT_TRUE(decode({named(NamedKey::other)}).empty());
}

TEST(TerminalKeys, CharactersCarryTheirOwnCodeAndTheirKeysScanCode) {
    struct Case {
        char32_t typed;
        int character;
        int scan;
    };
    // The scan code belongs to the key, not the character: 'a', 'A' and Ctrl-A (1) share 0x1E, and
    // '1' and '!' share 0x02. Characters beyond ASCII get their code page 437 value and scan code
    // 0. Typed 127 is Backspace and becomes 8, so character 127 can come from U+2302, which has
    // that place in the PC's set.
    const Case cases[] = {
        {U'a', 'a', 0x1E},    {U'A', 'A', 0x1E},    {U'z', 'z', 0x2C},   {U'1', '1', 0x02},
        {U'0', '0', 0x0B},    {U'!', '!', 0x02},    {U'/', '/', 0x35},   {U'~', '~', 0x29},
        {U' ', 32, 0x39},     {13, 13, 0x1C},       {9, 9, 0x0F},        {8, 8, 0x0E},
        {127, 8, 0x0E},       {1, 1, 0x1E},         {U'\u2302', 127, 0}, {U'\u00E9', 0x82, 0},
        {U'\u2554', 0xC9, 0}, {U'\u00A0', 0xFF, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode({typed(c.typed)}), std::vector<Outcome>{key(c.character, c.scan)})
            << "character " << unsigned(c.typed);
    }
    // Characters outside the PC's set come as '?' to whatever reads
    // character codes; NUL and the C1 controls are dropped.
    EXPECT_EQ(decode(text(U"\u4E00\u20AC")), (std::vector<Outcome>{key('?', 0), key('?', 0)}));
    EXPECT_TRUE(decode({typed(0)}).empty());
    EXPECT_TRUE(decode({typed(0x85)}).empty());
}

// The line editor keeps a file name as typed: every typed character carries
// itself, whether the PC's set has it or not; keys that are not characters
// carry none.
TEST(TerminalKeys, TypedCharactersCarryThemselves) {
    // U+20AC and U+4E00 both have '?' as their character code, so the typed field is what keeps
    // them apart. U+1F3B9 does not fit in 16 bits and would show a field that is too narrow.
    for (char32_t c : {U'a', U'~', U'\u00E9', U'\u2554', U'\u20AC', U'\u4E00', U'\U0001F3B9'}) {
        KeyDecoder decoder;
        KeyEvent events[2];
        ASSERT_EQ(key_decoder_feed(decoder, typed(c), events), 1) << unsigned(c);
        EXPECT_EQ(events[0].stroke.typed, c);
    }
    // Enter, Ctrl-A and Backspace also arrive through typed(), so the decoder has to go by the
    // value and not by how the input came in.
    for (TerminalInput input : {typed(13), typed(1), typed(8), named(NamedKey::left)}) {
        KeyDecoder decoder;
        KeyEvent events[2];
        ASSERT_EQ(key_decoder_feed(decoder, input, events), 1);
        EXPECT_EQ(events[0].stroke.typed, 0u);
    }
}

TEST(TerminalKeys, CtrlCEndsCtrlZSuspendsCtrlLRedraws) {
    // These events still carry a full keystroke: the control code with the scan code of its
    // letter, such as 26 with Z's 0x2C.
    const std::vector<Outcome> quit{{KeyEvent::Kind::quit, 3, 0x2E}};
    const std::vector<Outcome> suspend{{KeyEvent::Kind::suspend, 26, 0x2C}};
    const std::vector<Outcome> redraw{{KeyEvent::Kind::redraw, 12, 0x26}};
    EXPECT_EQ(decode({typed(3)}), quit);
    EXPECT_EQ(decode({typed(26)}), suspend);
    EXPECT_EQ(decode({typed(12)}), redraw);
    // Ctrl-L is never a key of the program's, after an Esc neither.
    EXPECT_EQ(decode({typed(27), typed(12)}),
              (std::vector<Outcome>{key(27, 0x01), {KeyEvent::Kind::redraw, 12, 0x26}}));
}

// Esc on its own is a key once nothing follows it; Esc and a character is
// Alt with that key; ESC [ or ESC O and the rest of a sequence the terminal
// library does not know is swallowed whole.
TEST(TerminalKeys, EscapeSequences) {
    const Outcome esc = key(27, 0x01);
    struct Case {
        const char* name;
        std::vector<TerminalInput> inputs;
        std::vector<Outcome> expected;
    };
    // Joins two input lists, for cases where text() supplies the characters and a named key, a
    // quiet() or more text follows. The first list is taken by value so that it can be extended
    // and returned.
    auto with = [](std::vector<TerminalInput> a, const std::vector<TerminalInput>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The literal for Alt+1 is split because a hex escape swallows every hex digit after it, so
    // \x1b1 would be one character. What quiet() means depends on how far the sequence got: after
    // ESC [ it gives Alt+[, after ESC [ 1 it gives nothing. Input that breaks a sequence discards
    // the collected part but still counts itself, so ESC [ 1 Enter gives just Enter.
    const Case cases[] = {
        {"lone Esc", {typed(27), quiet()}, {esc}},
        {"Esc then nothing yet", {typed(27)}, {}},
        {"two Escs", {typed(27), typed(27), quiet()}, {esc, esc}},
        {"Alt+x", text(U"\x1bx"), {key(0, 0x2D)}},
        {"Alt+X", text(U"\x1bX"), {key(0, 0x2D)}},
        {"Alt+1",
         text(U"\x1b"
              U"1"),
         {key(0, 0x02)}},
        {"Esc before a named key", {typed(27), named(NamedKey::up)}, {esc, key(0, 0x48)}},
        {"Esc before Enter", {typed(27), typed(13)}, {esc, key(13, 0x1C)}},
        {"Esc before Ctrl-C", {typed(27), typed(3)}, {esc, {KeyEvent::Kind::quit, 3, 0x2E}}},
        {"unknown CSI", with(text(U"\x1b[1;5X"), text(U"a")), {key('a', 0x1E)}},
        {"unknown CSI with tilde", text(U"\x1b[99~"), {}},
        {"unknown SS3", with(text(U"\x1bOx"), text(U"b")), {key('b', 0x30)}},
        {"Linux console F-key form", text(U"\x1b[[Z"), {}},
        {"Alt+[ alone", {typed(27), typed('['), quiet()}, {key(0, 0x1A)}},
        {"Alt+O alone", {typed(27), typed('O'), quiet()}, {key(0, 0x18)}},
        {"sequence cut short, then quiet", {typed(27), typed('['), typed('1'), quiet()}, {}},
        {"sequence broken by Enter",
         {typed(27), typed('['), typed('1'), typed(13)},
         {key(13, 0x1C)}},
        {"sequence broken by a named key",
         {typed(27), typed('['), named(NamedKey::down)},
         {key(0, 0x50)}},
        {"sequence broken by a new Esc", {typed(27), typed('['), typed(27), quiet()}, {esc}},
        {"Alt+P alone", {typed(27), typed('P'), quiet()}, {key(0, 0x19)}},
        {"late cursor-shape answer",
         with(text(U"\x1bP1$r2 q\x1b\\"), text(U"a")),
         {key('a', 0x1E)}},
        {"device string cut short, then quiet", with(text(U"\x1bP1$r"), {quiet()}), {}},
        {"device string whose Esc starts a key",
         with(text(U"\x1bP1$r\x1b"), {named(NamedKey::up)}),
         {esc, key(0, 0x48)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.inputs), c.expected)
            << c.name << ": got " << show(decode(c.inputs)) << ", expected " << show(c.expected);
    }
}

// Sequences with a private marker (one of < = > ? before the numbers), as
// terminals send for modes and reports the program never asked for, are
// swallowed whole: none of their bytes is typed, and the key after them is
// itself.
TEST(TerminalKeys, PrivateSequencesAreSwallowedWhole) {
    for (const std::string sequence :
         {"\x1b[?1u", "\x1b[>0;1c", "\x1b[<0;12;5M", "\x1b[=1u", "\x1b[?2004;2$y", "\x1b[?u"}) {
        std::vector<TerminalInput> inputs;
        for (char c : sequence) inputs.push_back(typed(static_cast<unsigned char>(c)));
        inputs.push_back(typed('a'));
        EXPECT_EQ(decode(inputs), std::vector<Outcome>{key('a', 0x1E)})
            << "after " << show_bytes(sequence) << ": got " << show(decode(inputs));
    }
}

// After a lone ESC the backend has already waited out its delay, so the
// rest of a sequence is there at once; inside a sequence the backend waits
// a little for bytes still on their way; otherwise as long as it takes.
TEST(TerminalKeys, HowLongToWaitForTheNextUnit) {
    // One decoder goes through ESC [ A and is asked after each unit, so the order of the feeds
    // matters. Of the delay of 25 handed in, nothing is used before any input (-1, no limit) or
    // right after ESC (0), and all of it inside the sequence; the last -1 shows that 'A' ended the
    // sequence.
    KeyDecoder decoder;
    KeyEvent events[2];
    EXPECT_EQ(key_decoder_patience(decoder, 25), -1);
    key_decoder_feed(decoder, typed(27), events);
    EXPECT_EQ(key_decoder_patience(decoder, 25), 0);
    key_decoder_feed(decoder, typed('['), events);
    EXPECT_EQ(key_decoder_patience(decoder, 25), 25);
    key_decoder_feed(decoder, typed('A'), events);
    EXPECT_EQ(key_decoder_patience(decoder, 25), -1);
}

// The terminal's key strings told from the bytes it sends: the longest
// whole string wins, the start of a longer one is waited for until the
// escape delay is over, anything else is a character of its own.
TEST(TerminalKeys, KeyStringsAreFoundInTheInput) {
    // Several strings may stand for one key, and some share a beginning, such as ESC [ 1 ~ and ESC
    // [ 1 1 ~. A string listed as NamedKey::other is known but has no PC key; listing it lets all
    // its bytes be consumed together.
    const std::vector<KeySequence> sequences = {
        {"\033OA", NamedKey::up},       {"\033[A", NamedKey::up},      {"\033[1~", NamedKey::home},
        {"\033[11~", NamedKey::f1},     {"\033[[A", NamedKey::f1},     {"\033OP", NamedKey::f1},
        {"\033[1;2P", NamedKey::other}, {"\177", NamedKey::backspace},
    };
    using Kind = SequenceMatch::Kind;
    struct Case {
        const char* input;
        bool complete;
        Kind kind;
        std::size_t length;
        NamedKey key;
    };
    // ESC [ 1 begins three of the listed strings, so it is partial while more may come and none
    // once the input is complete. ESC x begins no listed string and is none at once, without a
    // wait. Matching starts at the first byte: ESC [ A x takes 3 bytes and leaves the x, while an
    // 'a' before ESC O A prevents a match.
    const Case cases[] = {
        {"\033OA", false, Kind::key, 3, NamedKey::up},
        {"\033[Ax", false, Kind::key, 3, NamedKey::up},
        {"\033[1~", false, Kind::key, 4, NamedKey::home},
        {"\033[11~", false, Kind::key, 5, NamedKey::f1},
        {"\033[[A", false, Kind::key, 4, NamedKey::f1},
        {"\033[1;2P", false, Kind::key, 6, NamedKey::other},
        {"\177", false, Kind::key, 1, NamedKey::backspace},
        {"\033", false, Kind::partial, 0, NamedKey::other},
        {"\033[1", false, Kind::partial, 0, NamedKey::other},
        {"\033", true, Kind::none, 0, NamedKey::other},
        {"\033[1", true, Kind::none, 0, NamedKey::other},
        {"\033x", false, Kind::none, 0, NamedKey::other},
        {"\033[B", false, Kind::none, 0, NamedKey::other},
        {"a\033OA", false, Kind::none, 0, NamedKey::other},
        {"O", false, Kind::none, 0, NamedKey::other},
    };
    for (const Case& c : cases) {
        // Partial and none both report length 0 and NamedKey::other, so the kind alone separates
        // them. ESC [ 1 ; 2 P also gives NamedKey::other, but as a key 6 bytes long.
        const SequenceMatch m = match_key_sequence(sequences, c.input, c.complete);
        EXPECT_EQ(m.kind, c.kind) << show_bytes(c.input);
        EXPECT_EQ(m.length, c.length) << show_bytes(c.input);
        EXPECT_EQ(m.key, c.key) << show_bytes(c.input);
    }
}

// Terminfo's key capabilities and the PC keys they give.
TEST(TerminalKeys, KeyCapabilitiesNameThePcKeys) {
    struct Case {
        const char* capability;
        int character;
        int scan;
    };
    // Terminals describe the same key under different names: khome, ka1 and kfnd all give Home's
    // 0x47. kcbt, the back-tab, has Tab's scan code but no character. kf0 and kf13 lie just
    // outside the twelve function keys and, like other capabilities without a PC key, give a
    // stroke of zeros.
    const Case cases[] = {
        {"kcuu1", 0, 0x48}, {"kcud1", 0, 0x50}, {"kcub1", 0, 0x4B}, {"kcuf1", 0, 0x4D},
        {"khome", 0, 0x47}, {"ka1", 0, 0x47},   {"kfnd", 0, 0x47},  {"kend", 0, 0x4F},
        {"kc1", 0, 0x4F},   {"kslt", 0, 0x4F},  {"kpp", 0, 0x49},   {"ka3", 0, 0x49},
        {"knp", 0, 0x51},   {"kc3", 0, 0x51},   {"kich1", 0, 0x52}, {"kdch1", 0, 0x53},
        {"kbs", 8, 0x0E},   {"kent", 13, 0x1C}, {"kcbt", 0, 0x0F},  {"kf1", 0, 0x3B},
        {"kf2", 0, 0x3C},   {"kf3", 0, 0x3D},   {"kf4", 0, 0x3E},   {"kf5", 0, 0x3F},
        {"kf6", 0, 0x40},   {"kf7", 0, 0x41},   {"kf8", 0, 0x42},   {"kf9", 0, 0x43},
        {"kf10", 0, 0x44},  {"kf11", 0, 0x85},  {"kf12", 0, 0x86},  {"kf13", 0, 0},
        {"kf0", 0, 0},      {"kmous", 0, 0},    {"khlp", 0, 0},
    };
    for (const Case& c : cases) {
        // The name goes through both lookups, capability to named key and named key to keystroke,
        // so a failure here can come from either table.
        const KeyStroke stroke = key_for_named(key_of_capability(c.capability));
        EXPECT_EQ(stroke.character, c.character) << c.capability;
        EXPECT_EQ(stroke.scan, c.scan) << c.capability;
    }
}

}  // namespace
