// How cell bytes are drawn: their glyphs as UTF-8, the terminal's
// line-drawing set, ASCII stand-ins; and the choice among them by what the
// terminal said and the locale.
#include "console/glyphs.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <string>

namespace {

// The line-drawing pairs of a VT100: every letter drawn as itself.
constexpr const char* vt100_acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

std::string glyph_of(const PaintCell& cell) {
    return std::string(cell.glyph.data(), cell.length);
}

class Glyph : public ::testing::Test {
protected:
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(Glyph, LineDrawingLetters) {
    struct Case {
        char letter;
        const char* acsc;
        LineDrawing drawn;
    };
    const Case cases[] = {
        {'q', vt100_acsc, {'q', true}},
        {'x', vt100_acsc, {'x', true}},
        // The Linux console pairs letters with its own font's codes.
        {'q', "q\304x\263", {'\304', true}},
        {'x', "q\304x\263", {'\263', true}},
        // Letters the type does not pair: the ASCII stand-ins.
        {'l', "q\304x\263", {'+', false}},
        {'q', "", {'-', false}},
        {'x', "", {'|', false}},
        {'a', "", {':', false}},
        {'0', "", {'#', false}},
        {'~', "", {'o', false}},
        {'Z', "", {0, false}},
        // A pair cut short at the end is no pair.
        {'q', "xxq", {'-', false}},
    };
    for (const Case& c : cases) EXPECT_EQ(line_drawing_of(c.letter, c.acsc), c.drawn) << c.letter;
}

TEST_F(Glyph, TableAsUtf8) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const GlyphTable table = glyph_table(Glyphs::unicode, vt100_acsc);
    EXPECT_EQ(glyph_of(table['A']), "A");
    EXPECT_EQ(glyph_of(table[0]), " ");
    EXPECT_EQ(glyph_of(table[1]), "\xE2\x98\xBA");     // U+263A, the smiley
    EXPECT_EQ(glyph_of(table[0x82]), "\xC3\xA9");      // é
    EXPECT_EQ(glyph_of(table[0xC4]), "\xE2\x94\x80");  // U+2500, the line
    EXPECT_FALSE(table[0xC4].line_drawing);
}

TEST_F(Glyph, TableWithoutUnicode) {
    const GlyphTable vt100 = glyph_table(Glyphs::line_drawing, vt100_acsc);
    EXPECT_EQ(glyph_of(vt100['A']), "A");
    EXPECT_EQ(glyph_of(vt100[0xC4]), "q");
    EXPECT_TRUE(vt100[0xC4].line_drawing);
    EXPECT_EQ(glyph_of(vt100[0xBA]), "x");  // the double side as the single one
    EXPECT_TRUE(vt100[0xBA].line_drawing);
    EXPECT_EQ(glyph_of(vt100[0x82]), "e");
    EXPECT_FALSE(vt100[0x82].line_drawing);
    EXPECT_EQ(glyph_of(vt100[0x7F]), "^");
    // No line-drawing set at all: ASCII shapes.
    const GlyphTable plain = glyph_table(Glyphs::line_drawing, "");
    EXPECT_EQ(glyph_of(plain[0xC4]), "-");
    EXPECT_EQ(glyph_of(plain[0xC9]), "+");
    EXPECT_EQ(glyph_of(plain[0xB3]), "|");
    EXPECT_FALSE(plain[0xC4].line_drawing);
}

bool locale_is_utf8() {
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

TEST_F(Glyph, ChoiceByTheTerminalsAnswerAndTheLocale) {
    struct Case {
        const char* locale;
        int terminal_utf8;
        Glyphs glyphs;
        bool utf8_after;
    };
    const Case cases[] = {
        {"C.UTF-8", 1, Glyphs::unicode, true},
        {"C.UTF-8", -1, Glyphs::unicode, true},
        // The terminal says no: no UTF-8, neither out nor in.
        {"C.UTF-8", 0, Glyphs::line_drawing, false},
        // Under LANG=C the terminal's yes brings UTF-8 characters.
        {"C", 1, Glyphs::unicode, true},
        {"C", -1, Glyphs::line_drawing, false},
        {"C", 0, Glyphs::line_drawing, false},
    };
    for (const Case& c : cases) {
        ASSERT_NE(std::setlocale(LC_CTYPE, c.locale), nullptr);
        EXPECT_EQ(choose_glyphs(c.terminal_utf8), c.glyphs) << c.locale << " " << c.terminal_utf8;
        EXPECT_EQ(locale_is_utf8(), c.utf8_after) << c.locale << " " << c.terminal_utf8;
    }
}

}  // namespace
