// The key strings the program knows beside the terminal type's own: the
// common forms of the cursor and function keys, after the type's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keymap.h"

namespace {

// NamedKey::other comes back in three cases: nothing matched, the match left bytes over, or the
// string is itself paired with other. A caller that expects other can't tell these apart.
NamedKey key_of(const std::vector<KeySequence>& sequences, const std::string& bytes) {
    const SequenceMatch m = match_key_sequence(sequences, bytes, true);
    // The length must equal the whole input, so that a shorter string matching only the front of
    // the bytes does not pass for the key.
    return m.kind == SequenceMatch::Kind::key && m.length == bytes.size() ? m.key : NamedKey::other;
}

TEST(KeyStrings, CommonFormsOfTheKeys) {
    std::vector<KeySequence> sequences;
    // The table starts empty, so every key found below comes from the common forms alone.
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
        // Each string begins with Esc; the trace skips that one byte so that a failure prints
        // readable text, such as [11~ for F1.
        SCOPED_TRACE(c.bytes + 1);
        EXPECT_EQ(key_of(sequences, c.bytes), c.key);
    }
}

TEST(KeyStrings, TheTypesOwnStringsComeFirst) {
    std::vector<KeySequence> sequences;
    // A type whose Find key sends what others send for Home, and whose
    // Delete has no string.
    add_key_sequence(sequences, "\033[1~", NamedKey::other);
    // An empty string must add no entry; the loop below would find it.
    add_key_sequence(sequences, "", NamedKey::del);
    add_common_key_sequences(sequences);
    EXPECT_EQ(sequences.front().bytes, "\033[1~");
    EXPECT_EQ(sequences.front().key, NamedKey::other);
    // The loop starts after the front entry, which holds the type's own string. A second entry for
    // it would mean that the common form for Home had been added beside it.
    for (std::size_t i = 1; i < sequences.size(); ++i) {
        EXPECT_FALSE(sequences[i].bytes.empty());
        EXPECT_NE(sequences[i].bytes, "\033[1~") << "each string once";
    }
    // Only the string is taken, not the key: Home is still reached by its other common forms.
    EXPECT_EQ(key_of(sequences, "\033[7~"), NamedKey::home);
}

}  // namespace

// The table built at once is the one built a string at a time: the same
// strings in the same order with the same keys.
TEST(KeyStrings, TheTableAtOnceIsTheTableStringByString) {
    std::vector<std::string> many;
    // The numbers run from 0 to 169 and then from 0 to 129 again: 170 different strings, 130 of
    // them twice.
    for (int i = 0; i < 300; ++i) many.push_back("\033[" + std::to_string(i % 170) + "~");
    struct Case {
        const char* what;
        std::vector<KeyString> own;
    };
    std::vector<KeyString> repeated;
    // A repeat comes 170 places later, an even distance, so both copies carry the same key. Some
    // strings are also common forms with another key: number 3 is paired with other here, but with
    // Delete there.
    for (std::size_t i = 0; i < many.size(); ++i)
        repeated.push_back({many[i], i % 2 == 0 ? NamedKey::f1 : NamedKey::other});
    const Case cases[] = {
        {"no strings of its own", {}},
        {"an xterm's keys, some of them the common forms",
         {{"\033OA", NamedKey::up},
          {"\033OB", NamedKey::down},
          {"\033[3~", NamedKey::del},
          {"\033OP", NamedKey::f1},
          {"\033[1;2P", NamedKey::other},
          {"\177", NamedKey::backspace}}},
        {"empty strings and one string twice with two keys",
         {{"", NamedKey::del},
          {"\033[1~", NamedKey::other},
          {"", NamedKey::home},
          {"\033[1~", NamedKey::home},
          {"\033[Z", NamedKey::shift_tab}}},
        {"hundreds of strings, most of them twice", repeated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reference table: the type's own strings go in first, in their order, then the common
        // forms, so that an earlier entry keeps its key.
        std::vector<KeySequence> one_by_one;
        for (const KeyString& key : c.own) add_key_sequence(one_by_one, key.bytes, key.key);
        add_common_key_sequences(one_by_one);
        const std::vector<KeySequence> table = key_table(c.own);
        // The sizes must agree before the loop, which indexes both tables by the length of one. A
        // mismatch ends the whole test, with the later cases not run.
        ASSERT_EQ(table.size(), one_by_one.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_EQ(table[i].bytes, one_by_one[i].bytes) << i;
            EXPECT_EQ(table[i].key, one_by_one[i].key) << i;
        }
    }
}

TEST(KeyStrings, EveryCapabilityNamesItsKey) {
    struct Case {
        const char* name;
        NamedKey key;
    };
    // Function keys count from 1 to 12, so kf0 and kf13 give other, and kf1 must stay apart from
    // kf10 and kf12, which begin with it. A bare k, an empty name and a capability that is no key
    // give other too.
    const Case cases[] = {
        {"ka1", NamedKey::home},      {"kslt", NamedKey::end},      {"kcuu1", NamedKey::up},
        {"kf1", NamedKey::f1},        {"kf10", NamedKey::f10},      {"kf12", NamedKey::f12},
        {"kf9", NamedKey::f9},        {"knp", NamedKey::page_down}, {"kpp", NamedKey::page_up},
        {"kbs", NamedKey::backspace}, {"kent", NamedKey::enter},    {"kcbt", NamedKey::shift_tab},
        {"kf13", NamedKey::other},    {"k", NamedKey::other},       {"kz", NamedKey::other},
        {"", NamedKey::other},        {"kf0", NamedKey::other},     {"cup", NamedKey::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(key_of_capability(c.name), c.key);
    }
}
