// The text of the single and multi patch sheets: the two worked examples byte
// for byte, blank cells for sources not in use and sections that are off, and
// the fixed length of every line.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "output/sheets.h"
#include "tests/support/demo_patches.h"

namespace {

using demo_patches::demo_brass_sheet;
using demo_patches::multi_demo;
using demo_patches::multi_demo_sheet;
using demo_patches::off_section;
using demo_patches::set_section;

// Demo Brass with 127, the highest a data byte of a dump holds, in its muted
// S3.
SingleRecord demo_brass() {
    return demo_patches::demo_brass(127);
}

// The lines of a single sheet that hold per-source cells, with their labels.
struct SourceLine {
    int index;
    const char* left;
    const char* right;  // null: the line has no right half
};
const SourceLine source_lines[] = {
    {8, "Freq  Coarse (Fix) ", "   Fine         "},
    {9, "      Key Track    ", "   Vib/AutoBend "},
    {10, "      PrsFreq      ", "   KS-Freq      "},
    {12, "Wave  Wave Select  ", "   AM S1.S2     "},
    {13, "      AM S3.S4     ", nullptr},
    {15, "Env   Level        ", "   Delay        "},
    {16, "      Attack       ", "   Decay        "},
    {17, "      Sustain      ", "   Release      "},
    {18, "      Vel Curve    ", "   Vel-Env Lev  "},
    {19, "      Prs-Env Lev  ", "   KS-Env Lev   "},
    {20, "      Vel-Env Time ", "   KS-Env Time  "},
};

// The five columns of source s in the left (or right) block of a line.
std::string cell(const std::string& line, int s, bool right) {
    return line.substr((right ? 55 : 19) + 5 * s, 5);
}

TEST(SingleSheet, WorkedExample) {
    EXPECT_EQ(single_sheet_lines(demo_brass()), demo_brass_sheet());
}

TEST(MultiSheet, WorkedExample) {
    EXPECT_EQ(multi_sheet_lines(multi_demo()), multi_demo_sheet());
}

TEST(SingleSheet, TwoSourcesLeaveS3AndS4Blank) {
    SingleRecord r = demo_brass();
    r[11] = 0x68;  // two sources, AM 1->2 and 3->4
    r[22] = 0x0C;  // the mute bits of S3 and S4 do not count
    const SheetLines lines = single_sheet_lines(r);
    EXPECT_EQ(lines[0], "Demo Brass   Volume   80   Sources  VV--");
    const std::string blank_pair(10, ' ');
    EXPECT_EQ(lines[8], "Freq  Coarse (Fix)     0   12" + blank_pair +
                            "   Fine             0    5" + blank_pair);
    EXPECT_EQ(lines[12], "Wave  Wave Select     11  121" + blank_pair +
                             "   AM S1.S2      1->2 1->2" + blank_pair);
    EXPECT_EQ(lines[13], "      AM S3.S4     " + std::string(20, ' '));
    for (const SourceLine& l : source_lines) {
        SCOPED_TRACE(l.left);
        for (int s = 2; s < 4; ++s) {
            EXPECT_EQ(cell(lines[l.index], s, false), "     ");
            if (l.right != nullptr) {
                EXPECT_EQ(cell(lines[l.index], s, true), "     ");
            }
        }
    }
}

TEST(SingleSheet, AllMutedShowsOnlyLabels) {
    SingleRecord r = demo_brass();
    r[22] = 0x0F;
    const SheetLines lines = single_sheet_lines(r);
    EXPECT_EQ(lines[0], "Demo Brass   Volume   80   Sources  ----");
    // The common lines do not depend on the sources.
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(lines[i], demo_brass_sheet()[i]) << i;
    for (const SourceLine& l : source_lines) {
        std::string expected = l.left + std::string(20, ' ');
        if (l.right != nullptr) expected += l.right + std::string(20, ' ');
        EXPECT_EQ(lines[l.index], expected);
        EXPECT_EQ(lines[l.index].size(), l.right != nullptr ? 75u : 39u);
    }
}

// AM S1.S2 only under S1 and S2, AM S3.S4 only under S3 and S4, each only
// where the source is in use.
TEST(SingleSheet, AmTextsStayUnderTheirSources) {
    struct Case {
        std::uint8_t mute;
        const char* am12_cells;  // right block of the Wave line
        const char* am34_cells;  // left block of the AM S3.S4 line
    };
    const Case cases[] = {
        {0x00, " 2->1 2->1          ", "           3->4 3->4"},
        {0x01, "      2->1          ", "           3->4 3->4"},
        {0x06, " 2->1               ", "                3->4"},
        {0x0A, " 2->1               ", "           3->4     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mute));
        SingleRecord r = demo_brass();
        r[11] = 0x34;  // four sources, AM 2->1 and 3->4
        r[22] = c.mute;
        const SheetLines lines = single_sheet_lines(r);
        EXPECT_EQ(lines[12].substr(55), c.am12_cells);
        EXPECT_EQ(lines[13].substr(19), c.am34_cells);
    }
}

TEST(SingleSheet, HeadLineVolumeFillsItsColumns) {
    SingleRecord r = demo_brass();
    r[10] = 127;
    EXPECT_EQ(single_sheet_lines(r)[0], "Demo Brass   Volume  128   Sources  VV-P");
    r[0] = 'X';
    r[1] = 0;
    EXPECT_EQ(single_sheet_lines(r)[0], "         X   Volume  128   Sources  VV-P");
}

TEST(MultiSheet, AllSectionsOff) {
    MultiRecord r = multi_demo();
    for (int s = 0; s < 8; ++s) set_section(r, s, off_section);
    r[10] = 0;
    const SheetLines lines = multi_sheet_lines(r);
    EXPECT_EQ(lines[0], "Multi Demo   Volume    1   Sections  --------");
    for (int i : {2, 4, 5, 6, 8, 9, 11, 12, 13, 14}) {
        EXPECT_EQ(lines[i], multi_demo_sheet()[i].substr(0, 19) + std::string(40, ' ')) << i;
    }
}

TEST(MultiSheet, OffSectionBetweenTwoOn) {
    MultiRecord r = multi_demo();
    set_section(r, 1, off_section);
    set_section(r, 2, {0x1F, 36, 96, 0x22, 0x5F, 0, 127, 127});
    const SheetLines lines = multi_sheet_lines(r);
    const SheetLines expected = {
        "Multi Demo   Volume   80   Sections  1-G-----",
        "",
        "Win 1 Sngl Assign   IA-1      ID-8                         ",
        "",
        "Win 2 Zone Lo       C -2      C  1                         ",
        "      Zone Hi       B  2      C  6                         ",
        "      Velocity SW    ALL      SOFT                         ",
        "",
        "Win 3 Poly            VR         1                         ",
        "      Rcv Ch           1        16                         ",
        "",
        "Win 4 Transpose        0       -24                         ",
        "      Tune             0        77                         ",
        "      Level          100       127                         ",
        "      Output         L+R         L                         ",
        "",
    };
    EXPECT_EQ(lines, expected);
}

// Every line keeps its length whatever the bytes hold.
TEST(Sheets, LineLengthsHoldForAnyBytes) {
    const std::size_t single_lengths[21] = {40, 0,  75, 24, 75, 75, 0,  75, 75, 75, 75,
                                            0,  75, 39, 0,  75, 75, 75, 75, 75, 75};
    const std::size_t multi_lengths[16] = {45, 0,  59, 0,  59, 59, 59, 0,
                                           59, 59, 0,  59, 59, 59, 59, 0};
    for (int fill : {0x00, 0x01, 0x3F, 0x7F, 0x80, 0xC4, 0xFF}) {
        SCOPED_TRACE(fill);
        SingleRecord single;
        single.fill(static_cast<std::uint8_t>(fill));
        MultiRecord multi;
        multi.fill(static_cast<std::uint8_t>(fill));
        if (fill == 0) {  // an empty name is still ten columns wide
            single = demo_brass();
            multi = multi_demo();
            single[0] = multi[0] = 0;
        }
        const SheetLines s = single_sheet_lines(single);
        ASSERT_EQ(s.size(), 21u);
        for (int i = 0; i < 21; ++i) EXPECT_EQ(s[i].size(), single_lengths[i]) << "single " << i;
        const SheetLines m = multi_sheet_lines(multi);
        ASSERT_EQ(m.size(), 16u);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i].size(), multi_lengths[i]) << "multi " << i;
    }
}

// A vector of lines used again, as a batch run uses one for sheet after
// sheet, holds exactly the new sheet: no line left over from a longer sheet
// before it, nor text left in a line.
TEST(Sheets, LinesUsedAgainHoldOnlyTheNewSheet) {
    SingleRecord filled;
    filled.fill(0xFF);
    SheetLines lines;
    single_sheet_lines(filled, lines);
    multi_sheet_lines(multi_demo(), lines);
    EXPECT_EQ(lines, multi_demo_sheet());
    single_sheet_lines(demo_brass(), lines);
    EXPECT_EQ(lines, demo_brass_sheet());
    single_sheet_lines(demo_brass(), lines);
    EXPECT_EQ(lines, demo_brass_sheet());
}

// The example dumps demo_brass.syx and multi_demo.syx hold the two patches
// above.
TEST(Sheets, ExampleDumpsHoldTheWorkedExamples) {
    auto data = [](const char* name) {
        std::ifstream in(std::string(VELLUMTONE_SOURCE_DIR) + "/examples/" + name,
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string brass = data("demo_brass.syx");
    ASSERT_EQ(brass.size(), 8u + 88 + 1);
    SingleRecord single;
    std::memcpy(single.data(), brass.data() + 8, single.size());
    EXPECT_EQ(single_sheet_lines(single), demo_brass_sheet());

    const std::string multi_bytes = data("multi_demo.syx");
    ASSERT_EQ(multi_bytes.size(), 8u + 76 + 1);
    MultiRecord multi;
    std::memcpy(multi.data(), multi_bytes.data() + 8, multi.size());
    EXPECT_EQ(multi_sheet_lines(multi), multi_demo_sheet());
}

}  // namespace
