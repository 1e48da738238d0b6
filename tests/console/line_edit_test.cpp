// edit_line, the file name's editor: the keys of a shell's line, characters
// kept as typed, the field that scrolls sideways within its row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/pc_keys.h"
#include "console/utf8.h"
#include "tests/console/console_fixture.h"

namespace console_test {
namespace {

constexpr KeyStroke right = right_stroke;
constexpr KeyStroke home = home_stroke;
constexpr KeyStroke end = end_stroke;
constexpr KeyStroke del = delete_stroke;
constexpr KeyStroke up = up_stroke;
constexpr KeyStroke down = down_stroke;
constexpr KeyStroke f10 = f10_stroke;
constexpr KeyStroke alt_x{0, 0x2D};
constexpr KeyStroke ctrl_a{1, 0x1E};
constexpr KeyStroke ctrl_e{5, 0x12};
constexpr KeyStroke ctrl_k{11, 0x25};
constexpr KeyStroke ctrl_u{21, 0x16};
constexpr KeyStroke ctrl_w{23, 0x11};

// A character as the terminal gives it: its PC code and the character typed.
KeyStroke typed(char32_t c, std::uint8_t code) {
    return {code, 0, c};
}

class EditLine : public ConsoleTest {
protected:
    // The file name prompt: a one-row text area at screen row 11, columns 11
    // to 69; the field runs from column 27 of the area (screen 37) to its
    // right edge, 33 columns.
    void open_prompt() {
        ASSERT_NE(open_window(10, 10, 70, 12, 1, 0x40, 1, 0x04), nullptr);
        con_write("Enter name of input file: ");
    }
    // The prompt row as the screen shows it, and the cursor's screen column.
    std::string prompt_row() { return text_at(11, 11, 59); }
    int cursor_column() { return state().left + state().cursor_column - 1; }

    std::string edit(std::string text, const Keys& strokes, LineExit expected = LineExit::enter,
                     const LineKeys& line_keys = {}) {
        keys(strokes);
        EXPECT_EQ(edit_line(text, line_limit, line_keys), expected);
        return text;
    }
};

TEST_F(EditLine, KeysOfAShellLine) {
    struct Case {
        const char* what;
        std::string start;
        Keys keys;
        std::string result;
    };
    const Case cases[] = {
        {"Enter at once", "", Keys{}, ""},
        {"typed", "", Keys{} << "bank.syx", "bank.syx"},
        {"Left and insert", "bank.sx", Keys{} << left << "y", "bank.syx"},
        {"Right stops at the end", "ab", Keys{} << left << right << right << right << "c", "abc"},
        {"Left stops at the start", "ab", Keys{} << left << left << left << "x", "xab"},
        {"Home", "ank.syx", Keys{} << home << "b", "bank.syx"},
        {"End", "bank", Keys{} << home << end << ".syx", "bank.syx"},
        {"Ctrl-A and Ctrl-E", "bc", Keys{} << ctrl_a << "a" << ctrl_e << "d", "abcd"},
        {"Backspace before the cursor", "abXc", Keys{} << left << backspace, "abc"},
        {"Backspace at the start", "abc", Keys{} << home << backspace, "abc"},
        {"Delete at the cursor", "abXc", Keys{} << left << left << del, "abc"},
        {"Delete at the end", "abc", Keys{} << del, "abc"},
        {"Ctrl-K to the end", "bank.syx.bak", Keys{} << left << left << left << left << ctrl_k,
         "bank.syx"},
        {"Ctrl-U to the start", "old/bank.syx",
         Keys{} << home << right << right << right << right << ctrl_u, "bank.syx"},
        {"Ctrl-W a part of a path", "dumps/old/", Keys{} << ctrl_w << "new/", "dumps/new/"},
        {"Ctrl-W a word", "my bank", Keys{} << ctrl_w << "dump", "my dump"},
        {"Ctrl-W twice", "a/b/c", Keys{} << ctrl_w << ctrl_w, "a/"},
        {"Esc clears the line", "wrong name", Keys{} << esc << "right", "right"},
        {"keys without a character type nothing", "",
         Keys{} << up << down << f1 << f10 << alt_x << KeyStroke{0, 0x0F} << "ok", "ok"},
        {"Tab without completion types nothing", "a", Keys{} << tab << "b", "ab"},
        {"other control codes type nothing", "", Keys{} << KeyStroke{2, 0x30} << "z", "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        con_reset();
        EXPECT_EQ(edit(c.start, Keys(c.keys) << enter), c.result);
    }
}

TEST_F(EditLine, KeepsCharactersAsTypedAndShowsTheirGlyphs) {
    open_prompt();
    // e acute and the box corner have glyphs of the PC's set; the Euro sign
    // and the Chinese character have none and show as '?'.
    const Keys k = Keys{} << typed(U'\u00E9', 0x82) << typed(U'\u2554', 0xC9)
                          << typed(U'\u20AC', '?') << typed(U'\u4E00', '?') << ".syx"
                          << KeyStroke{0x82, 0} << enter;
    const std::string name = edit("", k);
    EXPECT_EQ(name, "\u00E9\u2554\u20AC\u4E00.syx\u00E9");
    EXPECT_EQ(script.screens_at_wait.size(), k.strokes.size());
    const ScreenCells& before_enter = script.screens_at_wait.back();
    EXPECT_EQ(text_at(before_enter, 37, 11, 10), "\x82\xC9??.syx\x82 ");
}

TEST_F(EditLine, LimitCountsCharactersNotBytes) {
    // 79 two-byte characters fill the name; the 80th is not taken.
    Keys k;
    for (int i = 0; i < 80; ++i) k << typed(U'\u00FC', 0x81);
    const std::string name = edit("", k << enter);
    EXPECT_EQ(utf8_decode(name), std::u32string(79, U'\u00FC'));
    EXPECT_EQ(name.size(), 158u);
    // A name given longer than the limit is cut to it.
    EXPECT_EQ(edit(std::string(100, 'a'), Keys{} << enter), std::string(79, 'a'));
}

TEST_F(EditLine, AtTheLimitOnlyABackspaceMakesRoom) {
    // On row 3 of the whole screen the field has 80 columns: 79 characters
    // and the cursor's cell. A character typed at the start is refused, not
    // pushing the last one out, and never shown; after a Backspace exactly
    // one more is taken.
    con_goto(1, 3);
    const std::string full(79, 'a');
    const Keys k = Keys{} << home << "b" << end << backspace << "ZY" << enter;
    EXPECT_EQ(edit(full, k), std::string(78, 'a') + "Z");
    ASSERT_EQ(script.screens_at_wait.size(), k.strokes.size());
    EXPECT_EQ(text_at(script.screens_at_wait[2], 1, 3, 80), full + " ") << "after the b";
    EXPECT_EQ(text_at(1, 3, 80), std::string(78, 'a') + "Z ");
    EXPECT_EQ(con_cursor_column(), 80);
    EXPECT_EQ(con_cursor_row(), 3);
}

TEST_F(EditLine, WritesOnlyItsFieldInTheCurrentAttribute) {
    // A window of 10 columns and 2 rows at screen columns 31 to 40, rows 5
    // and 6; from column 3 of row 2 the field is screen columns 33 to 40 of
    // row 6, 7 characters and the cursor's cell.
    fill_pattern();
    const ScreenCells pattern = screen_cells;
    con_set_window(31, 5, 40, 6);
    con_set_attribute(0x1E);
    con_goto(3, 2);
    const Keys k = Keys{} << "ABCDEFGHIJKL" << backspace << backspace << backspace << enter;
    EXPECT_EQ(edit("", k), "ABCDEFGHI");
    // The last 7 of the 9 characters and the cursor after them, at window
    // column 3 + 7.
    EXPECT_EQ(text_at(33, 6, 8), "CDEFGHI ");
    EXPECT_EQ(con_cursor_column(), 10);
    EXPECT_EQ(con_cursor_row(), 2);
    for (int column = 33; column <= 40; ++column) EXPECT_EQ(attribute_at(column, 6), 0x1E);
    // Enter itself shows nothing.
    EXPECT_EQ(screen_cells, script.screens_at_wait.back());
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) {
            if (row == 6 && column >= 33) continue;
            const std::size_t at = cell_offset(column, row);
            ASSERT_TRUE(screen_cells[at] == pattern[at] && screen_cells[at + 1] == pattern[at + 1])
                << "column " << column << ", row " << row;
        }
}

TEST_F(EditLine, LongNameScrollsSidewaysAndThePromptStays) {
    open_prompt();
    const std::string name = "/home/musician/dumps/k1/2024/bank_singles_from_the_studio.syx";
    ASSERT_EQ(name.size(), 61u);
    Keys k = Keys{} << name;
    const std::size_t typed_all = k.strokes.size();
    k << home;
    for (int i = 0; i < 40; ++i) k << right;
    const std::size_t moved = k.strokes.size();
    k << backspace << backspace << "ZZ" << end;
    const std::size_t at_end = k.strokes.size();
    k << enter;
    const std::string result = edit("", k);
    ASSERT_EQ(script.screens_at_wait.size(), k.strokes.size());
    const std::string prompt = "Enter name of input file: ";

    // 32 characters fill the field but for the cursor's cell.
    EXPECT_EQ(text_at(script.screens_at_wait[32], 11, 11, 59), prompt + name.substr(0, 32) + " ");
    // With more, the field shows the last 32 and the cursor after them.
    EXPECT_EQ(text_at(script.screens_at_wait[typed_all], 11, 11, 59),
              prompt + name.substr(29) + " ");
    EXPECT_EQ(char_at(10, 11), 0xB3) << "the frame stays";
    EXPECT_EQ(char_at(70, 11), 0xB3);

    // Home shows the start again; 40 steps right scroll so that the cursor
    // stays in the last column of the field.
    EXPECT_EQ(text_at(script.screens_at_wait[typed_all + 1], 11, 11, 59),
              prompt + name.substr(0, 33));
    EXPECT_EQ(text_at(script.screens_at_wait[moved], 11, 11, 59), prompt + name.substr(8, 33));
    // Two characters before the cursor mended in place.
    std::string mended = name;
    mended.replace(38, 2, "ZZ");
    EXPECT_EQ(result, mended);
    EXPECT_EQ(text_at(script.screens_at_wait[at_end], 11, 11, 59),
              prompt + mended.substr(29) + " ");
    EXPECT_EQ(attribute_at(69, 11), 0x40);
}

TEST_F(EditLine, CursorStandsWhereTheNextCharacterGoes) {
    // 50 characters: the field shows characters 18 to 49 with the cursor
    // after them; one Left leaves the view where it is and the cursor on
    // the last character shown, screen column 68.
    open_prompt();
    std::string text(50, 'n');
    keys(Keys{} << left << enter);
    edit_line(text, line_limit, {});
    EXPECT_EQ(cursor_column(), 68);

    close_all_windows();
    open_prompt();
    text = "short";
    keys(Keys{} << left << left << enter);
    edit_line(text, line_limit, {});
    EXPECT_EQ(cursor_column(), 37 + 3);
}

TEST_F(EditLine, UpLeavesAFieldOfAForm) {
    LineKeys form;
    form.up_leaves = true;
    EXPECT_EQ(edit("ab", Keys{} << "c" << up, LineExit::up, form), "abc");
    EXPECT_EQ(edit("ab", Keys{} << up << enter, LineExit::enter), "ab");
}

TEST_F(EditLine, TheRestOfAKeyThatEndedAnEarlierWaitIsNotTyped) {
    keys(Keys{} << f10 << "x" << enter);
    EXPECT_EQ(con_read_key(), 0);  // F10 ends a wait such as the banner's
    std::string text;
    edit_line(text, line_limit, {});
    EXPECT_EQ(text, "x");
}

// The completer sees the text before the cursor and whether Tab came twice.
std::vector<std::pair<std::string, bool>> completer_calls;
bool complete_with_suffix(std::string& before, bool again) {
    completer_calls.emplace_back(before, again);
    if (again) return false;
    before += "pleted/";
    return true;
}

TEST_F(EditLine, TabCompletesTheTextBeforeTheCursor) {
    completer_calls.clear();
    LineKeys completing;
    completing.complete = complete_with_suffix;
    EXPECT_EQ(
        edit("com.syx", Keys{} << left << left << left << left << tab << tab << "x" << tab << enter,
             LineExit::enter, completing),
        "completed/xpleted/.syx");
    ASSERT_EQ(completer_calls.size(), 3u);
    EXPECT_EQ(completer_calls[0], std::make_pair(std::string("com"), false));
    EXPECT_EQ(completer_calls[1], std::make_pair(std::string("completed/"), true));
    EXPECT_EQ(completer_calls[2], std::make_pair(std::string("completed/x"), false));
}

TEST_F(EditLine, CompletionPastTheLimitIsRefusedWithABell) {
    LineKeys completing;
    completing.complete = complete_with_suffix;
    completer_calls.clear();
    EXPECT_EQ(edit(std::string(75, 'a'), Keys{} << tab << enter, LineExit::enter, completing),
              std::string(75, 'a'));
    EXPECT_EQ(script.bells, 1);
}

// A completion that makes the name exactly as long as the limit allows is
// taken, the text after the cursor counted too; one character more is not.
TEST_F(EditLine, CompletionToExactlyTheLimitIsTaken) {
    struct Case {
        const char* what;
        std::string start;
        int lefts;  // the cursor moved back this far before Tab
        std::string result;
        int bells;
    };
    const std::string added = "pleted/";  // 7 characters
    const Case cases[] = {
        {"to 79 at the end", std::string(72, 'a'), 0, std::string(72, 'a') + added, 0},
        {"to 79 with text after the cursor", std::string(70, 'a') + "bc", 2,
         std::string(70, 'a') + added + "bc", 0},
        {"to 80: refused", std::string(73, 'a'), 0, std::string(73, 'a'), 1},
    };
    LineKeys completing;
    completing.complete = complete_with_suffix;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.bells = 0;
        Keys strokes;
        for (int i = 0; i < c.lefts; ++i) strokes << left;
        const std::string result =
            edit(c.start, strokes << tab << enter, LineExit::enter, completing);
        EXPECT_EQ(result.size(), c.result.size());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(script.bells, c.bells);
    }
}

// Linux names are bytes: whatever a folder holds must come back unchanged
// after it went through the editor's characters.
TEST(Utf8, NamesComeBackByteForByte) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t characters;
    };
    const Case cases[] = {
        {"ASCII", "bank.syx", 8},
        {"two, three and four bytes", "\u00E9\u20AC\U0001F3B9", 3},
        {"a stray byte",
         "a\xFF"
         "b",
         3},
        {"a sequence cut short", "\xC3", 1},
        {"an overlong slash", "\xC0\xAF", 2},
        {"a surrogate", "\xED\xA0\x80", 3},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u32string characters = utf8_decode(c.bytes);
        EXPECT_EQ(characters.size(), c.characters);
        EXPECT_EQ(utf8_encode(characters), c.bytes);
    }
    EXPECT_EQ(glyph_codes("\u00E9\xFF\u20AC"
                          "a"),
              "\x82??"
              "a");
}

}  // namespace
}  // namespace console_test
