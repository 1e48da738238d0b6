// The key strings the program knows beside the terminal type's own: the
// common forms of the cursor and function keys, after the type's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keymap.h"

namespace {

NamedKey key_of(const std::vector<KeySequence>& sequences, const std::string& bytes) {
    const SequenceMatch m = match_key_sequence(sequences, bytes, true);
    return m.kind == SequenceMatch::Kind::key && m.length == bytes.size() ? m.key : NamedKey::other;
}

TEST(KeyStrings, CommonFormsOfTheKeys) {
    std::vector<KeySequence> sequences;
    add_common_key_sequences(sequences);
    struct Case {
        const char* bytes;
        NamedKey key;
    };
    const Case cases[] = {
        {"\033[A", NamedKey::up},        {"\033OB", NamedKey::down},
        {"\033[C", NamedKey::right},     {"\033OD", NamedKey::left},
        {"\033[H", NamedKey::home},      {"\033[1~", NamedKey::home},
        {"\033[7~", NamedKey::home},     {"\033OF", NamedKey::end},
        {"\033[4~", NamedKey::end},      {"\033[8~", NamedKey::end},
        {"\033[2~", NamedKey::insert},   {"\033[3~", NamedKey::del},
        {"\033[5~", NamedKey::page_up},  {"\033[6~", NamedKey::page_down},
        {"\033[Z", NamedKey::shift_tab}, {"\033OM", NamedKey::enter},
        {"\033OP", NamedKey::f1},        {"\033[11~", NamedKey::f1},
        {"\033[[A", NamedKey::f1},       {"\033[[E", NamedKey::f5},
        {"\033OS", NamedKey::f4},        {"\033[15~", NamedKey::f5},
        {"\033[17~", NamedKey::f6},      {"\033[21~", NamedKey::f10},
        {"\033[23~", NamedKey::f11},     {"\033[24~", NamedKey::f12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes + 1);
        EXPECT_EQ(key_of(sequences, c.bytes), c.key);
    }
}

TEST(KeyStrings, TheTypesOwnStringsComeFirst) {
    std::vector<KeySequence> sequences;
    // A type whose Find key sends what others send for Home, and whose
    // Delete has no string.
    add_key_sequence(sequences, "\033[1~", NamedKey::other);
    add_key_sequence(sequences, "", NamedKey::del);
    add_common_key_sequences(sequences);
    EXPECT_EQ(sequences.front().bytes, "\033[1~");
    EXPECT_EQ(sequences.front().key, NamedKey::other);
    for (std::size_t i = 1; i < sequences.size(); ++i) {
        EXPECT_FALSE(sequences[i].bytes.empty());
        EXPECT_NE(sequences[i].bytes, "\033[1~") << "each string once";
    }
    EXPECT_EQ(key_of(sequences, "\033[7~"), NamedKey::home);
}

}  // namespace
