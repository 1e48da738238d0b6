// The bank grid in the running program: what it shows, how the cursor moves,
// how names are marked, and where the marks lead.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/scenario/helpers.h"

namespace {

using namespace scenes;
using scenario::attribute_at;
using scenario::cursor_screen_column;
using scenario::cursor_screen_row;
using scenario::run;
using scenario::text_at;

// Screen column of the first cell of a name in grid columns A to D, and the
// screen row of grid row 1.
constexpr int name_columns[] = {11, 25, 39, 53};
constexpr int first_name_row = 3;

// Slots run down a column before going on to the next, eight to a column, so the quotient picks
// the column and the remainder below picks the row. Slot 9 gives 9 / 8 = 1, screen column 25, and
// 9 % 8 = 1, screen row 4. A slot must lie in 0 to 31, since 32 would index past name_columns.
int slot_column(int slot) {
    return name_columns[slot / 8];
}
int slot_row(int slot) {
    return first_name_row + slot % 8;
}

::testing::AssertionResult cursor_on(const Snapshot& s, int slot) {
    int column = cursor_screen_column(s);
    int row = cursor_screen_row(s);
    if (column == slot_column(slot) && row == slot_row(slot)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "cursor at column " << column << " row " << row << ", slot " << slot
           << " is at column " << slot_column(slot) << " row " << slot_row(slot);
}

// The attribute of all ten cells of a slot's name, or a failure naming the
// first cell that has another.
::testing::AssertionResult name_in(const Snapshot& s, int slot, std::uint8_t attribute) {
    for (int i = 0; i < 10; ++i) {
        std::uint8_t found = attribute_at(s, slot_column(slot) + i, slot_row(slot));
        // The cast makes the message print the attribute as a number; a std::uint8_t would be
        // streamed as a character.
        if (found != attribute)
            return ::testing::AssertionFailure()
                   << "slot " << slot << " cell " << i << " has " << int(found);
    }
    return ::testing::AssertionSuccess();
}

// Shared by the tests that need no special names. It is const, so a test that changes a record
// builds its own bank from a fresh numbered_singles().
const dumps::Bytes numbered_bank = dumps::single_bank(dumps::numbered_singles());

// Compares the whole screen with a hand-built canvas, using one name of each awkward kind at the
// top of the four columns: full width, cut short by a zero byte, shorter than the field, and
// holding a byte outside ASCII.
TEST(Grid, ShowsTheBanksNamesInFourColumns) {
    std::vector<SingleRecord> singles = dumps::numbered_singles();
    singles[0] = dumps::single_named("ABCDEFGHIJ");
    singles[8] = dumps::single_named("WXYZ");
    singles[8][4] = 0;  // ends the name early, and spoils B1's checksum
    singles[16] = dumps::single_named("Brass 1");
    // The final 9 is written as \x39 because a hex escape takes in all hex digits that follow, and
    // a plain 9 would be read as part of \xB1.
    singles[24] = dumps::single_named("01234567\xB1\x39");
    Folder folder{{"bank.syx", dumps::single_bank(singles)}};
    Keys keys = through_prompt("bank.syx");
    // Esc leaves the grid with a message, and the further key answers that message so that the run
    // can end.
    keys << scenario::esc << any_key;
    Result r = run(keys, folder.path);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    // Wait n shows the screen as it stood when stroke n was about to be read. The last two strokes
    // are Esc and the key after it, so the grid is at size() - 2, the wait that Esc answered.
    const Snapshot& grid = r.waits[keys.strokes.size() - 2];

    Canvas c;
    c.desktop()
        .title("bank.syx  record 1 of 1  checksum wrong: B1")
        .hints("Space mark  F10/* all  Enter print  Esc quit");
    // Text starts at screen column 2, so thirteen blanks put A at column 15, the fifth cell of the
    // name field at 11; B, C and D follow at 29, 43 and 57 in the same way.
    std::string heading = std::string(13, ' ') + "A" + std::string(13, ' ') + "B" +
                          std::string(13, ' ') + "C" + std::string(13, ' ') + "D";
    c.text(2, 2, heading, desktop_text);
    // The name ended by a zero byte stands at the right of its ten cells, in columns 31 to 34,
    // while Brass 1 starts at the left of its field.
    c.text(2, 3, "  1      ABCDEFGHIJ          WXYZ    Brass 1       01234567\xB1\x39",
           desktop_text);
    // The other seven rows hold the untouched names. Names count from 1 and rise by 8 from column
    // to column, so row = 1 prints line number 2 with SINGLE 02, 10, 18 and 26.
    for (int row = 1; row < 8; ++row) {
        char line[80];
        std::snprintf(line, sizeof(line),
                      "%3d      SINGLE %02d     SINGLE %02d     SINGLE %02d "
                      "    SINGLE %02d ",
                      row + 1, row + 1, row + 9, row + 17, row + 25);
        c.text(2, 3 + row, line, desktop_text);
    }
    EXPECT_TRUE(same_screen(c, grid));
    EXPECT_TRUE(cursor_on(grid, 0));
}

// Both kinds of bank go through the same keys and must show their first name in the ten cells of
// slot 0; the expected strings carry trailing blanks to fill that width.
TEST(Grid, AMultiBankShowsTheMultiNames) {
    struct Case {
        const char* what;
        dumps::Bytes file;
        const char* first_name;
    } cases[] = {
        {"singles", numbered_bank, "SINGLE 01 "},
        {"multis", dumps::multi_bank(dumps::numbered_multis()), "MULTI 01  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder{{"bank.syx", c.file}};
        Keys keys = through_prompt("bank.syx");
        keys << scenario::esc << any_key;
        Result r = run(keys, folder.path);
        ASSERT_EQ(r.waits.size(), keys.strokes.size());
        EXPECT_EQ(text_at(r.waits[keys.strokes.size() - 2], 11, 3, 10), c.first_name);
    }
}

// Up and down step by 1 and left and right by 8, both modulo 32: down from 7 goes on to 8 at the
// top of the next column, and left from 3 gives 3 - 8 + 32 = 27. The last four cases are keys that
// must leave the cursor where it is.
TEST(Grid, CursorKeysWalkTheSlotsAndWrap) {
    struct Case {
        int from;
        KeyStroke key;
        int to;
    } cases[] = {
        {0, scenario::up, 31},    {31, scenario::down, 0},       {7, scenario::down, 8},
        {8, scenario::up, 7},     {0, scenario::down, 1},        {31, scenario::up, 30},
        {3, scenario::left, 27},  {27, scenario::right, 3},      {23, scenario::right, 31},
        {8, scenario::left, 0},   {0, scenario::left, 24},       {31, scenario::right, 7},
        {24, scenario::left, 16}, {7, scenario::right, 15},      {0, scenario::right, 8},
        {31, scenario::left, 23}, {5, scenario::home, 5},        {5, KeyStroke{'x', 0x2D}, 5},
        {5, scenario::tab, 5},    {5, KeyStroke{0, scan_f2}, 5},  // F2
    };
    Folder folder{{"bank.syx", numbered_bank}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from slot " << c.from << " key scan "
                                          << int(c.key.scan) << " char " << int(c.key.character));
        Keys keys = through_prompt("bank.syx");
        const std::size_t grid = keys.strokes.size();
        // The starting slot is reached by real key presses, so stroke grid + from is the key under
        // test and the snapshot after it is at grid + from + 1. With from = 0 the first two checks
        // look at the same screen.
        for (int i = 0; i < c.from; ++i) keys << scenario::down;
        keys << c.key << scenario::esc << any_key;
        Result r = run(keys, folder.path);
        // This has to stop the test on a mismatch, because the snapshots below are found by stroke
        // number and would be the wrong ones, or out of range, if a key had been skipped or read
        // twice.
        ASSERT_EQ(r.waits.size(), keys.strokes.size());
        EXPECT_TRUE(cursor_on(before_key(r, grid), 0));
        EXPECT_TRUE(cursor_on(before_key(r, grid + c.from), c.from));
        EXPECT_TRUE(cursor_on(before_key(r, grid + c.from + 1), c.to));
    }
}

// Space twice puts the name back in its colour; Enter with nothing marked is
// reported without the destination dialog.
TEST(Grid, SpaceTwiceUnmarksAndEnterWithNothingMarkedIsReported) {
    Folder folder{{"bank.syx", numbered_bank}};
    Keys keys = through_prompt("bank.syx");
    const std::size_t grid = keys.strokes.size();
    keys << scenario::down << scenario::space << scenario::space << scenario::enter << any_key;
    Result r = run(keys, folder.path);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());

    // Strokes from grid on are down, space, space, Enter and the closing key, so grid + 2 is the
    // screen between the two spaces.
    const Snapshot& marked = before_key(r, grid + 2);
    EXPECT_TRUE(name_in(marked, 1, highlight));
    EXPECT_EQ(text_at(marked, 11, 4, 10), "SINGLE 02 ") << "characters stay";
    // Slot 1 fills columns 11 to 20, and the cells on both sides of it, 10 and 21, must keep their
    // colour.
    EXPECT_EQ(attribute_at(marked, 10, 4), desktop_text);
    EXPECT_EQ(attribute_at(marked, 21, 4), desktop_text);
    EXPECT_TRUE(name_in(marked, 0, desktop_text));
    EXPECT_TRUE(cursor_on(marked, 1));

    EXPECT_TRUE(name_in(before_key(r, grid + 3), 1, desktop_text));

    const Snapshot& reported = before_key(r, grid + 4);
    // The message is centred in 78 cells: it has 31 characters, and (78 - 31) / 2 rounds down to
    // 23 blanks before it.
    EXPECT_EQ(message_row(reported), padded(23, "No patches selected for display", 78));
    // An open dialog has its top left corner at this cell, as the F10 test below checks.
    EXPECT_EQ(scenario::char_at(reported, 7, 10), ' ') << "no dialog under the message";
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
}

// F10 marks every name and puts the cursor on slot 0 with the loop still
// running. The colour a name gets back when unmarked is the one it had before
// any marking, even though the last slot that F10 marks was marked already.
TEST(Grid, F10MarksAllAndSpaceUnmarksWithTheOriginalColour) {
    Folder folder{{"bank.syx", numbered_bank}};
    Keys keys = through_prompt("bank.syx");
    const std::size_t grid = keys.strokes.size();
    // Up from slot 0 wraps to 31, so the last slot is already highlighted when F10 comes to it. If
    // the colour to give back were taken again at that point, the next space would leave slot 0
    // highlighted.
    keys << scenario::up << scenario::space << scenario::f10 << scenario::space << scenario::down;
    keys << scenario::enter << scenario::esc;  // the dialog, cancelled
    Result r = run(keys, folder.path);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());

    EXPECT_TRUE(name_in(before_key(r, grid + 2), 31, highlight));
    EXPECT_TRUE(name_in(before_key(r, grid + 2), 30, desktop_text));

    const Snapshot& all = before_key(r, grid + 3);
    for (int slot = 0; slot < 32; ++slot) EXPECT_TRUE(name_in(all, slot, highlight));
    EXPECT_TRUE(cursor_on(all, 0));

    const Snapshot& unmarked = before_key(r, grid + 4);
    EXPECT_TRUE(name_in(unmarked, 0, desktop_text));
    EXPECT_TRUE(name_in(unmarked, 1, highlight));
    EXPECT_TRUE(name_in(unmarked, 31, highlight));

    EXPECT_TRUE(cursor_on(before_key(r, grid + 5), 1)) << "the loop went on after F10";
    // 0xDA is the top left corner of a frame in the PC character set. The dialog opens because 31
    // names are still marked after slot 0 was unmarked.
    EXPECT_EQ(scenario::char_at(before_key(r, grid + 6), 7, 10), 0xDA) << "the dialog opened";
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
}

// Many terminals keep F10 for their menu: * and Ctrl-A do what it does.
TEST(Grid, StarAndCtrlAMarkAllAsF10Does) {
    for (KeyStroke all : {KeyStroke{'*', 0x09}, KeyStroke{1, 0x1E}}) {
        SCOPED_TRACE(int(all.character));
        Folder folder{{"bank.syx", numbered_bank}};
        Keys keys = through_prompt("bank.syx");
        const std::size_t grid = keys.strokes.size();
        // The two downs move the cursor to slot 2 first; without them, finding it on slot 0
        // afterwards would prove nothing.
        keys << scenario::down << scenario::down << all << scenario::space;
        keys << scenario::enter << scenario::esc;  // the dialog, cancelled
        Result r = run(keys, folder.path);
        ASSERT_EQ(r.waits.size(), keys.strokes.size());
        const Snapshot& marked = before_key(r, grid + 3);
        for (int slot = 0; slot < 32; ++slot) EXPECT_TRUE(name_in(marked, slot, highlight));
        EXPECT_TRUE(cursor_on(marked, 0));
        EXPECT_TRUE(name_in(before_key(r, grid + 4), 0, desktop_text));
        EXPECT_TRUE(r.ended);
    }
}

// With F10 the first key that marks, the colour an unmarked name gets back is
// the one F10 found under it.
TEST(Grid, F10FirstThenSpaceUnmarksWithTheOriginalColour) {
    Folder folder{{"bank.syx", numbered_bank}};
    Keys keys = through_prompt("bank.syx");
    const std::size_t grid = keys.strokes.size();
    keys << scenario::f10 << scenario::space << scenario::down;
    keys << scenario::enter << scenario::esc;  // the dialog, cancelled
    Result r = run(keys, folder.path);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());

    const Snapshot& unmarked = before_key(r, grid + 2);
    EXPECT_TRUE(name_in(unmarked, 0, desktop_text));
    EXPECT_EQ(text_at(unmarked, 11, 3, 10), "SINGLE 01 ") << "characters stay";
    for (int slot = 1; slot < 32; ++slot) EXPECT_TRUE(name_in(unmarked, slot, highlight));
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
}

// Slot 9 is a record of zero bytes apart from AB, so its name ends after two characters and is
// drawn at the right of the field. The mark must colour the eight blanks before it too, columns 25
// to 34, but not the cells at 24 and 35.
TEST(Grid, AShortNameIsHighlightedOverItsWholeField) {
    std::vector<SingleRecord> singles = dumps::numbered_singles();
    singles[9] = SingleRecord{};
    singles[9][0] = 'A';
    singles[9][1] = 'B';
    Folder folder{{"bank.syx", dumps::single_bank(singles)}};
    Keys keys = through_prompt("bank.syx");
    const std::size_t grid = keys.strokes.size();
    // Right goes from slot 0 to 8 and down to 9, so the space marks slot 9 and its effect shows at
    // grid + 3.
    keys << scenario::right << scenario::down << scenario::space << scenario::esc << any_key;
    Result r = run(keys, folder.path);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());

    const Snapshot& s = before_key(r, grid + 3);
    EXPECT_EQ(text_at(s, 25, 4, 10), "        AB");
    EXPECT_TRUE(name_in(s, 9, highlight));
    EXPECT_EQ(attribute_at(s, 24, 4), desktop_text);
    EXPECT_EQ(attribute_at(s, 35, 4), desktop_text);
}

// A name is marked before Esc, so this also shows that leaving the grid with a mark set ends in
// the abort message and not in the output dialog.
TEST(Grid, EscAbortsAndGivesTheUserScreenBack) {
    Folder folder{{"bank.syx", numbered_bank}};
    Keys keys = through_prompt("bank.syx");
    keys << scenario::space << scenario::esc << any_key;
    Result r = run(keys, folder.path, run_from_user_screen);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_EQ(message_row(r.waits.back()), padded(28, "Patch printing aborted", 78));
    EXPECT_TRUE(user_screen_restored(r));
}

// Slots 5 and 2 marked in that order, printed to a file one per page: the
// sheets come in slot order, each after three empty lines and before a form
// feed, and no other slot's sheet is there.
TEST(Grid, MarkedSheetsArePrintedInSlotOrder) {
    Folder folder{{"bank.syx", numbered_bank}};
    Keys keys = through_prompt("bank.syx");
    for (int i = 0; i < 5; ++i) keys << scenario::down;
    keys << scenario::space;
    // Three ups from slot 5 lead to slot 2, which makes the marking order the reverse of the order
    // expected in the file.
    for (int i = 0; i < 3; ++i) keys << scenario::up;
    keys << scenario::space << scenario::enter;
    keys << scenario::space << scenario::enter;  // Print
    for (int i = 0; i < 5; ++i) keys << scenario::space;
    keys << scenario::enter;  // File
    keys << scenario::enter;  // one sheet per page
    keys << "sheets.txt" << scenario::enter;
    Result r = run(keys, folder.path);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    EXPECT_EQ(r.waits.size(), keys.strokes.size());

    std::vector<std::uint8_t> bytes = scenario::read_file(folder.path + "/sheets.txt");
    std::string file(bytes.begin(), bytes.end());
    // These checks must stop the test: back() on an empty string is undefined, and the split below
    // relies on a form feed at the very end.
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(file.back(), '\f');
    std::size_t page_end = file.find('\f');
    ASSERT_NE(page_end, std::string::npos);
    std::string first = file.substr(0, page_end);
    // The length leaves out the first page, its form feed and the final one. With a single page
    // the start equals file.size(), which substr allows, and second comes out empty and fails the
    // name check below.
    std::string second = file.substr(page_end + 1, file.size() - page_end - 2);
    EXPECT_EQ(second.find('\f'), std::string::npos) << "two pages, no more";

    const char* expected_names[] = {"SINGLE 03 ", "SINGLE 06 "};
    const std::string* pages[] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected_names[i]);
        const std::string& page = *pages[i];
        // Three CR LF pairs make 6 bytes and the name 10, hence 16. Slots count from 0 and names
        // from 1, so slots 2 and 5 are SINGLE 03 and SINGLE 06.
        EXPECT_EQ(page.substr(0, 16), std::string("\r\n\r\n\r\n") + expected_names[i]);
        // Three empty lines and a sheet of 21 lines, every line end CR LF.
        std::size_t line_ends = 0, bare = 0;
        // A line feed counts as a proper line end if a carriage return stands right before it; the
        // test for at > 0 keeps a line feed in first place from reading before the string.
        for (std::size_t at = 0; at < page.size(); ++at) {
            if (page[at] != '\n') continue;
            if (at > 0 && page[at - 1] == '\r')
                ++line_ends;
            else
                ++bare;
        }
        // 3 empty lines and 21 sheet lines give 24.
        EXPECT_EQ(line_ends, 24u);
        EXPECT_EQ(bare, 0u);
        // The search starts at offset 16, just past the sheet's own name, so a hit would be a
        // second name on the page.
        EXPECT_EQ(page.find("SINGLE", 6 + 10), std::string::npos) << "one name per sheet";
    }
}

}  // namespace
