// read_key's codes and read_line's editing, with a scripted keyboard.

#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "tests/console/console_fixture.h"

namespace console_test {
namespace {

using ReadKey = ConsoleTest;

TEST_F(ReadKey, CodesOfTheKeys) {
    struct Case {
        KeyStroke key;
        std::int16_t code;
    };
    const Case cases[] = {
        {enter, key_enter},    {esc, key_esc},        {{32, 0x39}, key_space},
        {{'1', 0x02}, 0x31},   {{'2', 0x03}, 0x32},   {{0, 0x44}, key_f10},
        {{0, 0x48}, key_up},   {{0, 0x4B}, key_left}, {{0, 0x4D}, key_right},
        {{0, 0x50}, key_down}, {{0, 0x3B}, 0xBB},     {{0, 0x86}, 0x106},
        {{0, 0}, 0x80},        {{196, 0}, key_f10},   {{0xFF, 0}, 0xFF},
        {{'a', 0x1E}, 'a'},    {backspace, 8},        {tab, 9},
    };
    std::vector<KeyStroke> strokes;
    for (const Case& c : cases) strokes.push_back(c.key);
    keys(strokes);
    for (const Case& c : cases)
        EXPECT_EQ(read_key(), c.code) << int(c.key.character) << "/" << int(c.key.scan);
    EXPECT_EQ(script.screens_at_wait.size(), std::size(cases)) << "one blocking wait per key";
}

TEST_F(ReadKey, DoesNotShareThePendingScanCodeOfConReadKey) {
    keys({left, enter});
    EXPECT_EQ(con_read_key(), 0);
    EXPECT_EQ(read_key(), key_enter);
    EXPECT_EQ(con_read_key(), 0x4B);
}

TEST_F(ReadKey, NoDeviceReadsEnter) {
    con_attach_device(nullptr);
    EXPECT_EQ(read_key(), key_enter);
    con_attach_device(scripted_device());
}

// A line buffer with room to spare, so writes past the maximum + 3 show.
struct LineBuffer {
    std::array<char, 160> bytes;
    explicit LineBuffer(int maximum) {
        bytes.fill('\x5A');
        bytes[0] = static_cast<char>(maximum);
    }
    char* data() { return bytes.data(); }
    int count() const { return static_cast<std::uint8_t>(bytes[1]); }
    std::string text() const { return std::string(bytes.data() + 2); }
    // Bytes from `from` on that read_line must not have touched.
    bool untouched_from(std::size_t from) const {
        for (std::size_t i = from; i < bytes.size(); ++i)
            if (bytes[i] != '\x5A') return false;
        return true;
    }
};

class ReadLine : public ConsoleTest {
protected:
    // The file name prompt: a one-row text area at screen row 11, columns 11
    // to 69, with the echo from column 27.
    void open_prompt() {
        ASSERT_NE(open_window(10, 10, 70, 12, 1, 0x40, 1, 0x04), nullptr);
        con_write("Enter name of input file: ");
        ASSERT_EQ(con_cursor_column(), 27);
    }
};

TEST_F(ReadLine, EnterAtOnceGivesAnEmptyText) {
    con_goto(5, 7);
    keys({enter});
    LineBuffer line(line_limit);
    char* text = read_line(line.data());
    EXPECT_EQ(text, line.data() + 2);
    EXPECT_EQ(line.count(), 0);
    EXPECT_EQ(line.text(), "");
    EXPECT_EQ(con_cursor_column(), 1);
    EXPECT_EQ(con_cursor_row(), 7);
    EXPECT_TRUE(line.untouched_from(3));
}

TEST_F(ReadLine, TakesNoMoreThanTheMaximumUntilABackspace) {
    con_goto(1, 3);
    keys(Keys{} << std::string(79, 'a') + "b" << backspace << KeyStroke{'Z', 0x2C}
                << KeyStroke{'Y', 0x15}  // the count is at the maximum again
                << enter);
    LineBuffer line(line_limit);
    read_line(line.data());
    EXPECT_EQ(line.count(), 79);
    EXPECT_EQ(line.text(), std::string(78, 'a') + "Z");
    EXPECT_EQ(line.bytes[81], 0);
    EXPECT_TRUE(line.untouched_from(82));
    // The echo: 78 a's and the Z; "b" and "Y" were never shown.
    EXPECT_EQ(text_at(1, 3, 80), std::string(78, 'a') + "Z ");
    EXPECT_EQ(con_cursor_column(), 1);
    EXPECT_EQ(con_cursor_row(), 3);
}

TEST_F(ReadLine, BackspaceNeverErasesThePrompt) {
    open_prompt();
    keys({backspace,
          backspace,
          {'a', 0x1E},
          {'b', 0x30},
          backspace,
          backspace,
          backspace,
          backspace,
          {'c', 0x2E},
          enter});
    LineBuffer line(line_limit);
    read_line(line.data());
    EXPECT_EQ(line.text(), "c");
    EXPECT_EQ(line.count(), 1);
    EXPECT_EQ(text_at(11, 11, 30), "Enter name of input file: c   ");
    EXPECT_EQ(attribute_at(38, 11), 0x40);  // where "b" was erased
    EXPECT_EQ(con_cursor_column(), 1);
    EXPECT_EQ(con_cursor_row(), 1);
}

TEST_F(ReadLine, ControlAndHighCodesAreIgnoredAnd127IsTaken) {
    keys({esc, tab, {1, 0x30}, {31, 0}, {'x', 0x2D}, {200, 0}, {255, 0}, {127, 0}, esc, enter});
    LineBuffer line(line_limit);
    read_line(line.data());
    EXPECT_EQ(line.text(), "x\x7F");
    EXPECT_EQ(line.count(), 2);
    EXPECT_EQ(text_at(1, 1, 3), "x\x7F ");
    EXPECT_EQ(script.bells, 0);
}

TEST_F(ReadLine, MaximumZeroOrNegativeTakesNothing) {
    for (int maximum : {0, 0x80, 0xFF}) {
        SCOPED_TRACE(maximum);
        con_reset();
        script = Script{};
        keys({{'a', 0x1E}, {'b', 0x30}, backspace, enter});
        LineBuffer line(maximum);
        read_line(line.data());
        EXPECT_EQ(line.count(), 0);
        EXPECT_EQ(line.text(), "");
        EXPECT_EQ(text_at(1, 1, 3), "   ");
        EXPECT_TRUE(line.untouched_from(3));
    }
}

TEST_F(ReadLine, KeysWithoutCharacterTypeTheirScanCodes) {
    // Left (75) types "K", F1 (59) types ";"; Shift-Tab (15) is a control code.
    keys({left, f1, {0, 0x0F}, enter});
    LineBuffer line(line_limit);
    read_line(line.data());
    EXPECT_EQ(line.text(), "K;");
    EXPECT_EQ(text_at(1, 1, 3), "K; ");
}

TEST_F(ReadLine, EchoWrapsAndScrollsTheOneRowPrompt) {
    open_prompt();
    // The 33rd character fills the row and the wrap scrolls the prompt away;
    // the 34th and 35th ("7" and "8") echo from column 1. Backspace then stands left of the
    // start column and does nothing, though the text holds 35 characters.
    const std::string name = "abcdefghijklmnopqrstuvwxyz0123456789";  // 36
    keys(Keys{} << name.substr(0, 35) << backspace << backspace << enter);
    LineBuffer line(line_limit);
    read_line(line.data());
    EXPECT_EQ(line.text(), name.substr(0, 35));
    EXPECT_EQ(line.count(), 35);
    EXPECT_EQ(text_at(11, 11, 59), "78" + std::string(57, ' '));
    EXPECT_EQ(con_cursor_column(), 1);
    EXPECT_EQ(con_cursor_row(), 1);
}

TEST_F(ReadLine, BackspaceAfterAWrapWorksOnlyRightOfTheStartColumn) {
    // A window of 10 columns and 2 rows, input from column 3 of row 2.
    con_set_window(31, 5, 40, 6);
    con_goto(3, 2);
    keys(Keys{} << "ABCDEFGHIJKL" << backspace << backspace << backspace << enter);
    LineBuffer line(line_limit);
    read_line(line.data());
    // A-H filled row 2 from column 3 and scrolled up to row 1; I-L came on row 2.
    // Two Backspaces took L and K; the third found the cursor at column 3.
    EXPECT_EQ(line.text(), "ABCDEFGHIJ");
    EXPECT_EQ(text_at(31, 5, 10), "  ABCDEFGH");
    EXPECT_EQ(text_at(31, 6, 10), "IJ        ");
    EXPECT_EQ(con_cursor_column(), 1);
    EXPECT_EQ(con_cursor_row(), 2);
}

}  // namespace
}  // namespace console_test
