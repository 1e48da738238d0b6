// The terminal's bytes split into key strings and characters, with the
// waits for more bytes that a key's string or a character begun asks for.
#include "console/input_split.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

// A unit as the test writes it: a named key, or a typed character.
struct Unit {
    bool named;
    char32_t character;
    NamedKey key;
    bool operator==(const Unit&) const = default;
};
Unit key(NamedKey k) {
    return {true, 0, k};
}
Unit ch(char32_t c) {
    return {false, c, NamedKey::other};
}

struct Split {
    std::vector<Unit> units;
    int waits = 0;
};

// Splits the first chunk of bytes; each wait brings the next chunk (an empty
// one: nothing came), and once they are used up every wait finds nothing.
// A chunk that no wait took comes in once the bytes before it are split.
Split split(const std::vector<std::string>& chunks) {
    const std::vector<KeySequence> sequences = {{"\033OA", NamedKey::up},
                                                {"\033[A", NamedKey::up},
                                                {"\033[11~", NamedKey::f1},
                                                {"\033[1~", NamedKey::home}};
    Split out;
    InputSplitter splitter;
    std::string bytes = chunks.empty() ? std::string() : chunks[0];
    std::size_t next = 1;
    bool waited_out = false;
    for (int guard = 0; guard < 100; ++guard) {
        const InputPiece piece = split_input(splitter, sequences, bytes, waited_out);
        if (piece.kind == InputPiece::Kind::none) {
            if (next == chunks.size()) break;
            bytes += chunks[next++];
            continue;
        }
        if (piece.kind == InputPiece::Kind::wait) {
            ++out.waits;
            const std::string more = next < chunks.size() ? chunks[next++] : std::string();
            bytes += more;
            waited_out = more.empty();
            continue;
        }
        EXPECT_GE(piece.length, 1u);
        bytes.erase(0, piece.length);
        out.units.push_back(piece.input.kind == TerminalInput::Kind::named
                                ? key(piece.input.key)
                                : ch(piece.input.character));
        waited_out = false;
    }
    return out;
}

class InputSplit : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(InputSplit, KeyStringsAndCharacters) {
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<Unit> units;
        int waits;
    };
    const Case cases[] = {
        {"a character", {"a"}, {ch('a')}, 0},
        {"a key's string", {"\033OA"}, {key(NamedKey::up)}, 0},
        {"keys and characters", {"x\033[Ay"}, {ch('x'), key(NamedKey::up), ch('y')}, 0},
        {"the longest string", {"\033[11~"}, {key(NamedKey::f1)}, 0},
        {"a string in two reads", {"\033[1", "1~"}, {key(NamedKey::f1)}, 1},
        {"a string in three reads", {"\033", "[", "A"}, {key(NamedKey::up)}, 2},
        {"a shorter string once nothing more comes", {"\033[1", "~"}, {key(NamedKey::home)}, 1},
        {"a lone Esc after the wait", {"\033"}, {ch(27)}, 1},
        {"a string begun and broken off", {"\033[1"}, {ch(27), ch('['), ch('1')}, 1},
        {"a two-byte character", {"\xC3\xA9"}, {ch(U'\u00E9')}, 0},
        {"a character in two reads", {"\xC3", "\xA9"}, {ch(U'\u00E9')}, 1},
        {"a character in three reads", {"\xE2", "\x82", "\xAC"}, {ch(U'\u20AC')}, 2},
        {"a character begun and broken off", {"\xC3", "", "a"}, {ch(0xC3), ch('a')}, 1},
        {"a character begun, nothing more", {"\xE2\x82"}, {ch(0xE2), ch(0x82)}, 1},
        {"a byte of no character",
         {"\xFF"
          "b"},
         {ch(0xFF), ch('b')},
         0},
        {"a zero byte", {std::string(1, '\0')}, {ch(0)}, 0},
    };
    for (const Case& c : cases) {
        const Split s = split(c.chunks);
        EXPECT_EQ(s.units, c.units) << c.name;
        EXPECT_EQ(s.waits, c.waits) << c.name;
    }
}

TEST_F(InputSplit, OneByteCharactersUnderAnotherLocale) {
    std::setlocale(LC_CTYPE, "C");
    const Split s = split({"\xC3\xA9"});
    EXPECT_EQ(s.units, (std::vector<Unit>{ch(0xC3), ch(0xA9)}));
    EXPECT_EQ(s.waits, 0);
}

}  // namespace
