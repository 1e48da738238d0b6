// The one rule of what is UTF-8: the sequence at the start of some bytes,
// its length and character, or none, at the edges of each form.
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(Utf8Sequence, TakesEachFormAtItsEdgesAndNothingElse) {
    struct Case {
        std::string_view bytes;
        std::size_t length;  // 0: no valid sequence starts here
        char32_t character;
    };
    const Case cases[] = {
        {"A", 1, U'A'},
        {{"\x00", 1}, 1, 0},
        {"\x7F", 1, 0x7F},
        {"\xC2\x80", 2, 0x80},
        {"\xC3\xA9z", 2, 0xE9},
        {"\xDF\xBF", 2, 0x7FF},
        {"\xE0\xA0\x80", 3, 0x800},
        {"\xED\x9F\xBF", 3, 0xD7FF},
        {"\xEE\x80\x80", 3, 0xE000},
        {"\xEF\xBF\xBF", 3, 0xFFFF},
        {"\xF0\x90\x80\x80", 4, 0x10000},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\x80", 0, 0},  // a continuation byte alone
        {"\xBF", 0, 0},
        {"\xC0\x80", 0, 0},  // overlong forms
        {"\xC1\xBF", 0, 0},
        {"\xE0\x9F\xBF", 0, 0},
        {"\xF0\x8F\xBF\xBF", 0, 0},
        {"\xED\xA0\x80", 0, 0},  // surrogates
        {"\xED\xBF\xBF", 0, 0},
        {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0},
        {"\xF8\x88\x80\x80\x80", 0, 0},
        {"\xFE", 0, 0},
        {"\xFF", 0, 0},
        {"\xC3", 0, 0},  // cut short
        {"\xE2\x82", 0, 0},
        {"\xF0\x9F\x98", 0, 0},
        {"\xC3"
         "A",
         0, 0},  // not followed by a continuation byte
        {"\xE2\x28\xA1", 0, 0},
        {"\xF0\x9F\x98\x41", 0, 0},
    };
    for (const Case& c : cases) {
        char32_t character = 0xFFFFFFFF;
        EXPECT_EQ(utf8_sequence(c.bytes, character), c.length) << testing::PrintToString(c.bytes);
        if (c.length != 0) {
            EXPECT_EQ(character, c.character) << testing::PrintToString(c.bytes);
        }
    }
}

// Decoding keeps each byte that starts no valid sequence as a character of
// its own, and the valid ones whole, so that encoding gives the bytes back.
TEST(Utf8Sequence, DecodingKeepsWhatIsNotUtf8ByteForByte) {
    const std::string_view bytes = "a\xC3\xA9\xC0\x80\xED\xA0\x80\xF0\x9F\x98\x80\xE2\x82";
    EXPECT_EQ(utf8_decode(bytes), (std::u32string{U'a', 0xE9, 0xDCC0, 0xDC80, 0xDCED, 0xDCA0,
                                                  0xDC80, 0x1F600, 0xDCE2, 0xDC82}));
    EXPECT_EQ(utf8_encode(utf8_decode(bytes)), bytes);
}

}  // namespace
