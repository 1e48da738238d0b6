// The PC character set as Unicode, and the plain forms for a terminal
// without Unicode.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, GlyphsOfTheFramesSymbolsAndLetters) {
    struct Case {
        std::uint8_t code;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x0D, U'\u266A'}, {0x1B, U'\u2190'},
        {0x20, U' '},      {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'},
        {0x80, U'\u00C7'}, {0x82, U'\u00E9'}, {0x9B, U'\u00A2'}, {0xB0, U'\u2591'},
        {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xBB, U'\u2557'}, {0xBC, U'\u255D'},
        {0xBF, U'\u2510'}, {0xC0, U'\u2514'}, {0xC2, U'\u252C'}, {0xC4, U'\u2500'},
        {0xC8, U'\u255A'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xD9, U'\u2518'},
        {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE3, U'\u03C0'},
        {0xF8, U'\u00B0'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<unsigned>(cp437_to_unicode(c.code)), static_cast<unsigned>(c.glyph))
            << "code " << int(c.code);
    }
}

// No cell byte reaches the terminal as itself unless it is printable
// ASCII: every control code has a visible glyph.
TEST(Cp437, NoCodeIsAControlCharacter) {
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = cp437_to_unicode(static_cast<std::uint8_t>(code));
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "code " << code;
    }
}

// Typed characters come back to their codes; the glyphs are all
// different, so each code 1 to 255 is found again.
TEST(Cp437, EveryGlyphMapsBackToItsCode) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        const char32_t glyph = cp437_to_unicode(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(seen.insert(glyph).second) << "glyph of code " << code << " twice";
        EXPECT_EQ(cp437_from_unicode(glyph), code);
    }
    EXPECT_EQ(cp437_from_unicode(U' '), 32);
    EXPECT_EQ(cp437_from_unicode(U'\u4E00'), -1);
    EXPECT_EQ(cp437_from_unicode(U'\u20AC'), -1);  // the euro sign is not in the set
    EXPECT_EQ(cp437_from_unicode(0), -1);
}

// Frames of every style fall back to the line-drawing set's single-line
// shapes, and to + - | in plain ASCII.
TEST(Cp437, FramesFallBackToLineDrawing) {
    struct Case {
        std::uint8_t code;
        char line_drawing;
        char ascii;
    };
    const Case cases[] = {
        {0xDA, 'l', '+'}, {0xBF, 'k', '+'}, {0xC0, 'm', '+'}, {0xD9, 'j', '+'}, {0xC4, 'q', '-'},
        {0xB3, 'x', '|'}, {0xC9, 'l', '+'}, {0xBB, 'k', '+'}, {0xC8, 'm', '+'}, {0xBC, 'j', '+'},
        {0xCD, 'q', '-'}, {0xBA, 'x', '|'}, {0xD5, 'l', '+'}, {0xB8, 'k', '+'}, {0xD6, 'l', '+'},
        {0xB7, 'k', '+'}, {0xC2, 'w', '+'}, {0xC5, 'n', '+'}, {0xC3, 't', '+'}, {0xB4, 'u', '+'},
    };
    for (const Case& c : cases) {
        const Cp437Fallback fallback = cp437_fallback(c.code);
        EXPECT_EQ(fallback.line_drawing, c.line_drawing) << "code " << int(c.code);
        EXPECT_EQ(fallback.ascii, c.ascii) << "code " << int(c.code);
    }
}

TEST(Cp437, PlainFallbacksArePrintableAscii) {
    for (int code = 0; code < 256; ++code) {
        const Cp437Fallback fallback = cp437_fallback(static_cast<std::uint8_t>(code));
        EXPECT_GE(fallback.ascii, 0x20) << "code " << code;
        EXPECT_LE(fallback.ascii, 0x7E) << "code " << code;
    }
    EXPECT_EQ(cp437_fallback('A').ascii, 'A');
    EXPECT_EQ(cp437_fallback('A').line_drawing, 0);
    EXPECT_EQ(cp437_fallback(0x82).ascii, 'e');
    EXPECT_EQ(cp437_fallback(0x00).ascii, ' ');
    EXPECT_EQ(cp437_fallback(0x1B).ascii, '<');  // never a raw ESC
}

}  // namespace
