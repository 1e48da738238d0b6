// The desktop's frame rows as status lines, on the console's own screen.
#include "ui/status_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/window.h"
#include "tests/support/scenario.h"
#include "ui/desktop.h"

namespace {

class StatusRows : public ::testing::Test {
protected:
    void SetUp() override {
        con_reset();
        desktop_window = open_window(1, 1, 80, 25, 1, 0x1E, 1, 0x10);
        ASSERT_NE(desktop_window, nullptr);
    }
    void TearDown() override {
        show_key_hints("");
        show_record_title("", 0, 0);
        close_window(desktop_window);
        desktop_window = nullptr;
    }
    static std::string row(int r) { return scenario::text_at(screen_cells, 1, r, 80); }
};

std::string edge(std::string text, char corner_left, char corner_right, std::size_t to = 79) {
    text = std::string(1, corner_left) + "\xC4" + text;
    text.resize(to, '\xC4');
    return text + corner_right;
}

TEST_F(StatusRows, TheRecordAndAStatusAfterIt) {
    show_record_title("bank_singles.syx", 2, 3);
    EXPECT_EQ(row(1), edge(" bank_singles.syx  record 2 of 3 ", '\xDA', '\xBF'));
    show_record_status("checksum wrong: A3 B7");
    EXPECT_EQ(row(1),
              edge(" bank_singles.syx  record 2 of 3  checksum wrong: A3 B7 ", '\xDA', '\xBF'));
    // A count not known leaves "of" out; the next record drops the status.
    show_record_title("pipe.syx", 4, 0);
    EXPECT_EQ(row(1), edge(" pipe.syx  record 4 ", '\xDA', '\xBF'));
    for (int column = 1; column <= 80; ++column)
        EXPECT_EQ(scenario::attribute_at(screen_cells, column, 1), 0x10);
    EXPECT_EQ(scenario::attribute_at(screen_cells, 2, 2), 0x1E) << "the text area untouched";
    // A UTF-8 name shows in the PC's glyphs.
    show_record_title("Bl\u00E4ser.syx", 1, 1);
    EXPECT_EQ(row(1), edge(" Bl\x84ser.syx  record 1 of 1 ", '\xDA', '\xBF'));
}

TEST_F(StatusRows, HintsAreCutBeforeTheHelpKey) {
    show_key_hints(std::string(70, 'h'));
    // 64 columns of hints from column 4, a blank, the edge, " F1 help ".
    EXPECT_EQ(row(25), "\xC0\xC4 " + std::string(64, 'h') + " \xC4 F1 help \xC4\xD9");
    show_key_hints("");
    EXPECT_EQ(row(25), "\xC0" + std::string(78, '\xC4') + "\xD9");
}

TEST_F(StatusRows, AWindowOverThemPutsThemBack) {
    show_key_hints("Space mark");
    const std::string before = row(25);
    TextWindow* bar = open_window(1, 23, 80, 25, 1, 0x4F, 2, 0x40);
    EXPECT_NE(row(25), before);
    close_window(bar);
    EXPECT_EQ(row(25), before);
}

}  // namespace
