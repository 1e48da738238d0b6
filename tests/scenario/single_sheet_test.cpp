// The sheet of a one-patch single through the whole program, Demo Brass of
// four sources with S3 muted: on the screen cell for cell, and printed to a
// file byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scenario/helpers.h"
#include "tests/support/demo_patches.h"

namespace {

using namespace scenes;
using demo_patches::demo_brass;
using demo_patches::demo_brass_sheet;
using scenario::run;

// The sheet at the pause fills rows 2 to 22 of the cleared desktop in its
// yellow on blue, with the cursor at the start of the row after it.
TEST(OnePatchSingle, WorkedExampleOnTheScreen) {
    Folder folder{{"brass.syx", dumps::one_single(demo_brass())}};
    Keys keys = through_prompt("brass.syx");
    keys << scenario::enter << any_key;  // Screen, then the pause
    Result r = run(keys, folder.path);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_TRUE(r.ended);

    Canvas c;
    c.desktop()
        .title("brass.syx  record 1 of 1  A1 of group I")
        .hints("Sheet 1 of 1  any key go on  Esc quit");
    for (std::size_t i = 0; i < demo_brass_sheet().size(); ++i)
        c.text(2, 2 + static_cast<int>(i), demo_brass_sheet()[i], desktop_text);
    const Snapshot& pause = r.waits.back();
    EXPECT_TRUE(same_screen(c, pause));
    EXPECT_EQ(scenario::cursor_screen_column(pause), 2);
    EXPECT_EQ(scenario::cursor_screen_row(pause), 23);
}

// Printed one to a page: three empty lines, the 21 lines, every line feed a
// carriage return and a line feed in the file, then the form feed.
TEST(OnePatchSingle, WorkedExamplePrinted) {
    Folder folder{{"brass.syx", dumps::one_single(demo_brass())}};
    Keys keys = through_prompt("brass.syx");
    keys << scenario::space << scenario::enter;  // Print
    for (int i = 0; i < 5; ++i) keys << scenario::space;
    keys << scenario::enter << scenario::enter;  // File, one to a page
    keys << "brass.txt" << scenario::enter;
    Result r = run(keys, folder.path);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    EXPECT_EQ(r.waits.size(), keys.strokes.size()) << "no pause and no message";

    const std::string expected = demo_patches::printed(demo_brass_sheet()) + "\f";
    std::vector<std::uint8_t> bytes = scenario::read_file(folder.path + "/brass.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

}  // namespace
