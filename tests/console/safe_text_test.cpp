// The glyph text of name bytes: printable ASCII as it stands, every other
// byte as its code page 437 glyph in UTF-8, wherever in a line it stands.
#include "console/safe_text.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "console/utf8.h"

namespace {

// What a byte becomes, worked out one byte at a time.
std::string glyph_of(std::uint8_t byte, bool printed) {
    if (byte >= 0x20 && byte < 0x7F) return std::string(1, static_cast<char>(byte));
    if (printed && (byte == '\r' || byte == '\n' || byte == '\f' || byte == '\t'))
        return std::string(1, static_cast<char>(byte));
    std::string text;
    utf8_append(text, cp437_to_unicode(byte));
    return text;
}

// Every byte at every place of the first three eight-byte words of a line,
// and in a line of its own: the text is taken in words where it can be.
TEST(GlyphText, EveryByteAtEveryPlace) {
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<std::uint8_t>(byte);
        for (std::size_t at = 0; at < 24; ++at) {
            std::string line(30, 'x');
            line[at] = static_cast<char>(b);
            for (bool printed : {false, true}) {
                std::string got = "head";
                if (printed)
                    append_printed_for_terminal(got, line);
                else
                    append_glyphs(got, line);
                const std::string want = "head" + std::string(at, 'x') + glyph_of(b, printed) +
                                         std::string(29 - at, 'x');
                ASSERT_EQ(got, want) << "byte " << byte << " at " << at << " printed " << printed;
            }
        }
        std::string alone;
        append_glyphs(alone, std::string(1, static_cast<char>(b)));
        EXPECT_EQ(alone, glyph_of(b, false)) << "byte " << byte;
    }
}

TEST(GlyphText, KnownGlyphs) {
    std::string text;
    append_glyphs(text, std::string("\x1b[2J\x07\xB0\x80\x7F ok~\x00", 13));
    // ESC U+2190, BEL U+2022, 0xB0 U+2591, 0x80 U+00C7, 0x7F U+2302, NUL a blank.
    EXPECT_EQ(text, "\xE2\x86\x90[2J\xE2\x80\xA2\xE2\x96\x91\xC3\x87\xE2\x8C\x82 ok~ ");
    text.clear();
    append_printed_for_terminal(text, "a\r\n\f\tb\x1b");
    EXPECT_EQ(text, "a\r\n\f\tb\xE2\x86\x90");
}

}  // namespace
