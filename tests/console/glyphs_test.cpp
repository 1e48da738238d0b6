// How cell bytes are drawn: their glyphs as UTF-8, the terminal's
// line-drawing set, ASCII stand-ins; and the choice among them by what the
// terminal said and the locale.
#include "console/glyphs.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

// The table made before the locale is loaded is the one made under it:
// drawing in UTF-8 at once never has to be taken back for its glyphs.
TEST_F(Glyph, TableAsUtf8BeforeTheLocaleIsLoadedIsTheSameAsUnderIt) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    const GlyphTable before = glyph_table(Glyphs::unicode, vt100_acsc);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const GlyphTable loaded = glyph_table(Glyphs::unicode, vt100_acsc);
    for (int code = 0; code < 256; ++code) {
        EXPECT_EQ(before[code], loaded[code]) << code;
        EXPECT_FALSE(before[code].line_drawing) << code;
    }
    EXPECT_EQ(glyph_of(before[0xDB]), "\xE2\x96\x88");  // U+2588, the full block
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

// The environment as setlocale reads it, set for one case and put back.
class LocaleNames : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* variable : variables) {
            const char* value = std::getenv(variable);
            saved_.emplace_back(value != nullptr, value != nullptr ? value : "");
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(variables); ++i) {
            if (saved_[i].first)
                ::setenv(variables[i], saved_[i].second.c_str(), 1);
            else
                ::unsetenv(variables[i]);
        }
    }
    static void set(const char* variable, const char* value) {
        if (value == nullptr)
            ::unsetenv(variable);
        else
            ::setenv(variable, value, 1);
    }
    static constexpr const char* variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};

private:
    std::vector<std::pair<bool, std::string>> saved_;
};

TEST_F(LocaleNames, TheNameInEffectSaysWhetherItIsUtf8) {
    struct Case {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        bool utf8;
    };
    const Case cases[] = {
        {nullptr, nullptr, "en_GB.UTF-8", true},
        {nullptr, nullptr, "C.utf8", true},
        {nullptr, nullptr, "de_DE.Utf-8@euro", true},
        {nullptr, nullptr, "en_US.UTF8", true},
        // Another character set, none named, none at all.
        {nullptr, nullptr, "en_US.ISO-8859-1", false},
        {nullptr, nullptr, "en_US", false},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "en_US.UTF-16", false},
        {nullptr, nullptr, "en_US.utf", false},
        // UTF-8 after the modifier's sign is no character set.
        {nullptr, nullptr, "en_US@utf8", false},
        // LC_ALL comes first, then LC_CTYPE; an empty one counts as unset.
        {"C", nullptr, "en_GB.UTF-8", false},
        {"", nullptr, "en_GB.UTF-8", true},
        {nullptr, "POSIX", "en_GB.UTF-8", false},
        {nullptr, "fr_FR.UTF-8", "C", true},
        {"", "", "C.UTF-8", true},
    };
    for (const Case& c : cases) {
        set("LC_ALL", c.lc_all);
        set("LC_CTYPE", c.lc_ctype);
        set("LANG", c.lang);
        EXPECT_EQ(locale_named_utf8(), c.utf8)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

}  // namespace
