// The desktop's frame rows through a whole run: the file and the record on
// the top row, the keys of each screen on the bottom row, and F1's help.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/scenario/helpers.h"

namespace {

using namespace scenes;
using scenario::run;
using scenario::text_at;

const std::string grid_hints = "Space mark  F10/* all  Enter print  Esc quit";
const std::string dialog_hints = "Space change  Enter next  Up back  Esc cancel";
const std::string file_name_hints = "Enter print  Tab complete  Up back  Esc clear";

// The top frame row as it should stand: the text from column 4 after a
// blank, then the frame's edge to the corner; without a text the plain edge.
std::string top_row(const std::string& text) {
    if (text.empty()) return "\xDA" + std::string(78, '\xC4') + "\xBF";
    std::string row = "\xDA\xC4 " + text + " ";
    row.resize(79, '\xC4');
    return row + "\xBF";
}

std::string bottom_row(const std::string& hints) {
    if (hints.empty()) return "\xC0" + std::string(78, '\xC4') + "\xD9";
    std::string row = "\xC0\xC4 " + hints + " ";
    row.resize(69, '\xC4');
    return row + " F1 help \xC4\xD9";
}

::testing::AssertionResult frame_rows(const Snapshot& s, const std::string& title,
                                      const std::string& hints) {
    const std::string top = text_at(s, 1, 1, 80);
    const std::string bottom = text_at(s, 1, 25, 80);
    if (top != top_row(title)) return ::testing::AssertionFailure() << "top row: " << top;
    if (bottom != bottom_row(hints))
        return ::testing::AssertionFailure() << "bottom row: " << bottom;
    for (int column = 1; column <= 80; ++column)
        for (int row : {1, 25})
            if (scenario::attribute_at(s, column, row) != desktop_frame)
                return ::testing::AssertionFailure() << "attribute at " << column << "," << row;
    return ::testing::AssertionSuccess();
}

TEST(FrameRows, NameTheRecordAndTheKeysOfEachScreen) {
    const dumps::Bytes bank = dumps::single_bank(dumps::numbered_singles());
    Folder folder{{"three.syx",
                   dumps::join({bank, bank, dumps::one_multi(dumps::multi_named("LAST MULTI"))})}};
    Keys keys = through_prompt("three.syx");
    const std::size_t first_grid = keys.strokes.size();
    keys << scenario::enter << any_key;  // nothing marked: the message
    const std::size_t second_grid = keys.strokes.size();
    keys << scenario::space << scenario::down << scenario::space << scenario::down
         << scenario::space;
    keys << scenario::enter;  // three marked
    const std::size_t dialog = keys.strokes.size();
    keys << scenario::enter;  // Screen
    const std::size_t first_sheet = keys.strokes.size();
    keys << any_key << any_key << any_key;
    const std::size_t multi_dialog = keys.strokes.size();
    keys << scenario::space << scenario::enter;  // Print
    for (int i = 0; i < 5; ++i) keys << scenario::space;
    keys << scenario::enter << scenario::enter;  // File, one to a page
    const std::size_t file_name = keys.strokes.size();
    keys << scenario::esc;  // a cleared name: to the screen
    keys << scenario::enter << any_key;
    Result r = run(keys, folder.path, run_from_user_screen);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_TRUE(user_screen_restored(r));

    EXPECT_TRUE(frame_rows(r.waits[0], "", "")) << "the banner: the plain frame";
    EXPECT_TRUE(frame_rows(r.waits[1], "", "Enter open  Tab complete  F2 receive  Esc clear"));
    EXPECT_TRUE(frame_rows(r.waits[first_grid], "three.syx  record 1 of 3", grid_hints));
    EXPECT_TRUE(frame_rows(r.waits[second_grid], "three.syx  record 2 of 3", grid_hints));
    EXPECT_TRUE(frame_rows(r.waits[dialog], "three.syx  record 2 of 3", dialog_hints));
    EXPECT_TRUE(frame_rows(r.waits[first_sheet], "three.syx  record 2 of 3",
                           "Sheet 1 of 3  any key next  Esc quit"));
    EXPECT_TRUE(frame_rows(r.waits[first_sheet + 1], "three.syx  record 2 of 3",
                           "Sheet 2 of 3  any key next  Esc quit"));
    EXPECT_TRUE(frame_rows(r.waits[first_sheet + 2], "three.syx  record 2 of 3",
                           "Sheet 3 of 3  any key go on  Esc quit"));
    EXPECT_TRUE(frame_rows(r.waits[multi_dialog], "three.syx  record 3 of 3  A1 of the multis",
                           dialog_hints));
    EXPECT_TRUE(frame_rows(r.waits[file_name], "three.syx  record 3 of 3  A1 of the multis",
                           file_name_hints));
    EXPECT_TRUE(frame_rows(r.waits[file_name + 1], "three.syx  record 3 of 3  A1 of the multis",
                           file_name_hints))
        << "Esc cleared the name; the field goes on";
    EXPECT_TRUE(frame_rows(r.waits.back(), "three.syx  record 3 of 3  A1 of the multis",
                           "Sheet 1 of 1  any key go on  Esc quit"));
    EXPECT_EQ(text_at(r.waits.back(), 2, 2, 10), "LAST MULTI");
}

TEST(FrameRows, ALongNameLosesItsStartToFit) {
    const std::string name = std::string(40, 'd') + "/" + std::string(30, 'e') + ".syx";
    ASSERT_EQ(name.size(), 75u);
    Folder folder;
    ASSERT_EQ(::mkdir((folder.path + "/" + std::string(40, 'd')).c_str(), 0700), 0);
    scenario::write_file(folder.path + "/" + name, dumps::one_single(dumps::single_named("X")));
    Keys keys = through_prompt(name);
    keys << scenario::esc;  // the dialog, cancelled
    Result r = run(keys, folder.path);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    // 74 columns: "...", the last 41 characters of the name, the record and
    // the place that the dump's number names.
    EXPECT_TRUE(frame_rows(r.waits.back(),
                           "..." + name.substr(75 - 41) + "  record 1 of 1  A1 of group I",
                           dialog_hints));
}

// F1 on each screen: a window listing its keys over the screen; any key,
// one without a character too, closes it and leaves the screen and the
// screen's own wait as they were.
// Every screen whose bottom row offers "F1 help" answers F1, the list of
// names that a second Tab opens included; each help also names the keys that
// work on every screen.
TEST(Help, F1ListsTheKeysOfEachScreen) {
    Folder folder{{"bank.syx", dumps::single_bank(dumps::numbered_singles())},
                  {"bank2.syx", dumps::single_bank(dumps::numbered_singles())}};
    Keys keys;
    keys << any_key;
    const std::size_t prompt = keys.strokes.size();
    keys << scenario::f1;
    const std::size_t prompt_help = keys.strokes.size();
    keys << scenario::f10 << "ba" << scenario::tab << scenario::tab;
    const std::size_t list = keys.strokes.size();
    keys << scenario::f1;
    const std::size_t list_help = keys.strokes.size();
    keys << any_key << scenario::esc << scenario::esc << "bank.syx" << scenario::enter;
    const std::size_t grid = keys.strokes.size();
    keys << scenario::f1;
    const std::size_t grid_help = keys.strokes.size();
    keys << any_key << scenario::space << scenario::enter;
    const std::size_t dialog = keys.strokes.size();
    keys << scenario::f1;
    const std::size_t dialog_help = keys.strokes.size();
    keys << scenario::left << scenario::enter;  // Screen
    const std::size_t sheet = keys.strokes.size();
    keys << scenario::f1;
    const std::size_t sheet_help = keys.strokes.size();
    keys << any_key;
    const std::size_t sheet_again = keys.strokes.size();
    keys << any_key;
    Result r = run(keys, folder.path);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_TRUE(r.ended);

    struct Case {
        const char* what;
        std::size_t before, during, after;
        const char* title;
        const char* a_key;
    } cases[] = {
        {"prompt", prompt, prompt_help, prompt_help + 1, "Keys of the file prompt",
         "Ctrl-W           delete the word or folder before the cursor"},
        {"list of names", list, list_help, list_help + 1, "Keys of the list of names",
         "Enter            take the name"},
        {"grid", grid, grid_help, grid_help + 1, "Keys of the bank grid",
         "F10, *, Ctrl-A   mark every name"},
        {"dialog", dialog, dialog_help, dialog_help + 1, "Keys of the output dialog",
         "Up               previous field"},
        {"sheet", sheet, sheet_help, sheet_again, "Keys of a sheet on the screen",
         "Esc              skip the remaining sheets and quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Snapshot& help = r.waits[c.during];
        std::string all;
        for (int row = 1; row <= 25; ++row) all += scenario::row_text(help, row) + "\n";
        EXPECT_NE(all.find(c.title), std::string::npos) << scenario::dump(help);
        EXPECT_NE(all.find(c.a_key), std::string::npos) << scenario::dump(help);
        EXPECT_NE(all.find("Any key closes this window."), std::string::npos);
        for (const char* everywhere : {"Ctrl-L           draw the screen again",
                                       "Ctrl-C, Ctrl-Z   quit; suspend (fg brings it back)"})
            EXPECT_NE(all.find(everywhere), std::string::npos) << everywhere;
        EXPECT_EQ(r.waits[c.after].cells, r.waits[c.before].cells) << "the screen put back";
    }
    // F10 closed the prompt's help whole: nothing of it was typed.
    EXPECT_EQ(text_at(r.waits[grid - 1], 37, 11, 9), "bank.syx ");
}

}  // namespace
