// How the screen's attributes look on terminals with 16, 8 and no colours.
#include "console/renditions.h"

#include <gtest/gtest.h>

namespace {

Rendition colour(int foreground, int background, bool bold = false, bool blink = false) {
    Rendition r;
    r.foreground = static_cast<std::int16_t>(foreground);
    r.background = static_cast<std::int16_t>(background);
    r.bold = bold;
    r.blink = blink;
    return r;
}

Rendition video(std::uint8_t bits, bool blink = false) {
    Rendition r;
    r.reverse = (bits & video_reverse) != 0;
    r.standout = (bits & video_standout) != 0;
    r.underline = (bits & video_underline) != 0;
    r.bold = (bits & video_bold) != 0;
    r.blink = blink;
    return r;
}

TEST(Renditions, PcColoursInTheTerminalsOrder) {
    // PC: black blue green cyan red magenta brown grey; ANSI: black red
    // green yellow blue magenta cyan white.
    const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(terminal_colour(pc), expected[pc]) << pc;
    // setf and setb count as the PC: ANSI red (1) is their 4, bright blue
    // (12) their 9.
    const int pc_order[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(pc_order_colour(c), pc_order[c]) << c;
}

TEST(Renditions, RulesFromWhatTheTypeCanShow) {
    struct Case {
        const char* name;
        TerminalLooks looks;
        RenditionRules rules;
    };
    const Case cases[] = {
        {"256 colours",
         {256, 65536, true, true, true, true, true},
         {true, true, video_reverse, video_bold}},
        {"8 colours",
         {8, 64, true, true, true, true, true},
         {true, false, video_reverse, video_bold}},
        {"colours but no way to set both",
         {8, 64, false, true, false, false, true},
         {false, false, video_reverse, video_bold}},
        {"colours but no pairs",
         {8, -1, true, true, false, false, true},
         {false, false, video_reverse, video_bold}},
        {"standout and underline only",
         {-1, -1, false, false, true, true, false},
         {false, false, video_standout, video_underline}},
        {"reverse only",
         {-1, -1, false, true, false, false, false},
         {false, false, video_reverse, video_normal}},
        {"underline only: the light background has it",
         {-1, -1, false, false, false, true, false},
         {false, false, video_underline, video_normal}},
        {"bold only",
         {-1, -1, false, false, false, false, true},
         {false, false, video_normal, video_bold}},
    };
    for (const Case& c : cases) EXPECT_EQ(rendition_rules(c.looks), c.rules) << c.name;
}

TEST(Renditions, AttributesOfTheScreen) {
    const RenditionRules sixteen{true, true, video_reverse, video_bold};
    const RenditionRules eight{true, false, video_reverse, video_bold};
    const RenditionRules mono{false, false, video_reverse, video_bold};
    const RenditionRules standout{false, false, video_standout, video_underline};
    struct Case {
        std::uint8_t attribute;
        const RenditionRules& rules;
        Rendition rendition;
    };
    const Case cases[] = {
        // Yellow on blue (the desktop): brown made bright.
        {0x1E, sixteen, colour(11, 4)},
        {0x1E, eight, colour(3, 4, true)},
        {0x1E, mono, video(video_bold)},
        // Bright white on red (the message bar), black on red (dialogs).
        {0x4F, sixteen, colour(15, 1)},
        {0x4F, eight, colour(7, 1, true)},
        {0x4F, mono, video(video_reverse | video_bold)},
        {0x40, mono, video(video_reverse)},
        {0x40, standout, video(video_standout)},
        {0x4F, standout, video(video_standout | video_underline)},
        // Dark grey on light grey (a mark).
        {0x78, sixteen, colour(8, 7)},
        {0x78, mono, video(video_reverse | video_bold)},
        // Black and blue backgrounds stay the terminal's own without colours.
        {0x07, mono, video(video_normal)},
        {0x10, mono, video(video_normal)},
        {0x20, mono, video(video_reverse)},
        // Blink, in colour or not.
        {0x9E, sixteen, colour(11, 4, false, true)},
        {0xC0, mono, video(video_reverse, true)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rendition_of(c.attribute, c.rules), c.rendition) << int{c.attribute};
}

}  // namespace
