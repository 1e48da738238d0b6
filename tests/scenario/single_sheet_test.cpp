// The sheet of a one-patch single through the whole program, Demo Brass of
// four sources with S3 muted: on the screen cell for cell, and printed to a
// file byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/scenario/helpers.h"

namespace {

using namespace scenes;
using scenario::run;

// The sixteen per-source bytes of one source, in record order: fine, coarse,
// wave low, flags, envelope level, delay, attack, decay, sustain, release,
// Vel-Env level, Prs-Env level, KS-Env level, Vel-Env time, KS-Env time,
// KS freq.
using Source = std::array<std::uint8_t, 16>;

SingleRecord demo_brass() {
    SingleRecord r = dumps::single_named("Demo Brass");
    const std::uint8_t common[] = {79, 0x0C, 53, 60, 50, 2, 30, 0x08, 40, 20, 50, 50, 0x04};
    for (int i = 0; i < 13; ++i) r[10 + i] = common[i];
    const Source sources[4] = {
        {50, 84, 10, 0x06, 90, 0, 5, 60, 80, 40, 60, 50, 45, 50, 55, 50},
        {55, 96, 120, 0x3A, 70, 10, 20, 70, 60, 50, 50, 60, 50, 40, 50, 60},
        // S3 is muted: bytes that would show if it were looked at.
        {99, 99, 99, 0x7F, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99},
        {50, 60, 102, 0x71, 100, 0, 0, 40, 0, 30, 50, 50, 50, 50, 50, 50},
    };
    for (int s = 0; s < 4; ++s)
        for (int field = 0; field < 16; ++field) r[23 + 4 * field + s] = sources[s][field];
    return r;
}

const std::vector<std::string> demo_brass_sheet = {
    "Demo Brass   Volume   80   Sources  VV-P",
    "",
    "Vibrato   Depth       10   Speed       30   Shape      TRI   PrsDepth     0",
    "          Wheel      DEP",
    "AutoBend  Depth      -10   Time        20   Vel-Depth    0   KS-Time      0",
    "          PrsFreq      3   Pitch Bend   2   KS Curve     3   Poly Mode  PL1",
    "",
    "                      S1   S2   S3   S4                   S1   S2   S3   S4",
    "Freq  Coarse (Fix)     0   12        60   Fine             0    5         0",
    "      Key Track       ON   ON       OFF   Vib/AutoBend    ON  OFF       OFF",
    "      PrsFreq        OFF   ON       OFF   KS-Freq          0   10         0",
    "",
    "Wave  Wave Select     11  121       231   AM S1.S2      1->2 1->2          ",
    "      AM S3.S4                      OFF",
    "",
    "Env   Level           90   70       100   Delay            0   10         0",
    "      Attack           5   20         0   Decay           60   70        40",
    "      Sustain         80   60         0   Release         40   50        30",
    "      Vel Curve        1    4         8   Vel-Env Lev     10    0         0",
    "      Prs-Env Lev      0   10         0   KS-Env Lev      -5    0         0",
    "      Vel-Env Time     0  -10         0   KS-Env Time      5    0         0",
};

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
    c.desktop();
    for (std::size_t i = 0; i < demo_brass_sheet.size(); ++i)
        c.text(2, 2 + static_cast<int>(i), demo_brass_sheet[i], desktop_text);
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

    std::string expected = "\r\n\r\n\r\n";
    for (const std::string& line : demo_brass_sheet) expected += line + "\r\n";
    expected += "\f";
    std::vector<std::uint8_t> bytes = scenario::read_file(folder.path + "/brass.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

}  // namespace
