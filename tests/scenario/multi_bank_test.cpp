// A bank of multis through the whole program: names marked in the grid out
// of slot order, and their sheets printed to a file in slot order, two to a
// page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/scenario/helpers.h"
#include "tests/support/demo_patches.h"

namespace {

using namespace scenes;
using demo_patches::multi_demo_sheet;
using demo_patches::printed;
using scenario::attribute_at;
using scenario::run;
using scenario::text_at;

// One section of a multi, by field, as the record stores it.
struct Section {
    std::uint8_t single_assign, zone_low, zone_high, poly, output, channel, velocity, transpose,
        tune, level;
};

// A section that is off (poly 1), its other bytes set so that they would show
// if they were looked at.
constexpr Section off{20, 40, 80, 1, 3, 5, 1, 30, 60, 99};

// A section's bytes as the record stores them: poly and output share a byte,
// and so do channel and velocity.
demo_patches::MultiSection stored(const Section& v) {
    return {v.single_assign,
            v.zone_low,
            v.zone_high,
            static_cast<std::uint8_t>(v.poly | v.output << 4),
            static_cast<std::uint8_t>(v.channel | v.velocity << 4),
            v.transpose,
            v.tune,
            v.level};
}

MultiRecord multi(std::string_view name, std::uint8_t volume,
                  const std::vector<Section>& sections) {
    MultiRecord r = dumps::multi_named(name);
    r[10] = volume;
    for (int s = 0; s < 8; ++s)
        demo_patches::set_section(
            r, s, stored(s < static_cast<int>(sections.size()) ? sections[s] : off));
    return r;
}

// The multis of the bank that get marked; every other slot holds "MULTI nn".
constexpr int demo_slot = 2, all_off_slot = 9, layer_slot = 30;

std::vector<MultiRecord> bank_multis() {
    std::vector<MultiRecord> multis = dumps::numbered_multis();
    multis[demo_slot] = demo_patches::multi_demo(stored(off));  // off as in the others
    multis[all_off_slot] = multi("All Off 10", 0, {});
    multis[layer_slot] =
        multi("Layer 31", 99,
              {{63, 36, 96, 9, 2, 2, 1, 0, 100, 127}, off, {13, 61, 61, 2, 0, 8, 2, 48, 0, 0}});
    return multis;
}

// The sheets of the other two, worked out by hand (Multi Demo's is the worked
// example's): a row's label, then five columns for each section, blank for a
// section that is off.
std::string cells(std::string_view label, std::vector<std::string_view> on) {
    std::string row(label);
    for (std::string_view cell : on) row += cell;
    row.resize(19 + 8 * 5, ' ');
    return row;
}
constexpr std::string_view blank = "     ";

const std::vector<std::string> all_off_sheet = {
    "All Off 10   Volume    1   Sections  --------",
    "",
    cells("Win 1 Sngl Assign  ", {}),
    "",
    cells("Win 2 Zone Lo      ", {}),
    cells("      Zone Hi      ", {}),
    cells("      Velocity SW  ", {}),
    "",
    cells("Win 3 Poly         ", {}),
    cells("      Rcv Ch       ", {}),
    "",
    cells("Win 4 Transpose    ", {}),
    cells("      Tune         ", {}),
    cells("      Level        ", {}),
    cells("      Output       ", {}),
    "",
};

// Section 0: iD-8 over C 1 to C 6, poly 9 shown as 8, channel 3, SOFT,
// transpose 0 shown as -24, tune 100 as 50, level 127, output L. Section 1
// off. Section 2: IB-6 on the one key C# 3, poly 1, channel 9, LOUD,
// transpose 24, tune -50, level 0, output R.
const std::vector<std::string> layer_sheet = {
    "Layer 31     Volume  100   Sections  3-9-----",
    "",
    cells("Win 1 Sngl Assign  ", {" iD-8", blank, " IB-6"}),
    "",
    cells("Win 2 Zone Lo      ", {" C  1", blank, " C# 3"}),
    cells("      Zone Hi      ", {" C  6", blank, " C# 3"}),
    cells("      Velocity SW  ", {" SOFT", blank, " LOUD"}),
    "",
    cells("Win 3 Poly         ", {"    8", blank, "    1"}),
    cells("      Rcv Ch       ", {"    3", blank, "    9"}),
    "",
    cells("Win 4 Transpose    ", {"  -24", blank, "   24"}),
    cells("      Tune         ", {"   50", blank, "  -50"}),
    cells("      Level        ", {"  127", blank, "    0"}),
    cells("      Output       ", {"    L", blank, "    R"}),
    "",
};

const std::string five_line_feeds = "\r\n\r\n\r\n\r\n\r\n";

TEST(MultiBank, MarkedMultisArePrintedInSlotOrderTwoToAPage) {
    // From slot 0, the keys that go to a slot and mark it.
    Keys to_layer = Keys{} << scenario::left;  // slot 24
    for (int i = 0; i < 6; ++i) to_layer << scenario::down;
    to_layer << scenario::space;
    Keys layer_to_all_off = Keys{} << scenario::right << scenario::right;  // slots 6, 14
    for (int i = 0; i < 5; ++i) layer_to_all_off << scenario::up;
    layer_to_all_off << scenario::space;
    Keys to_all_off = Keys{} << scenario::right << scenario::down << scenario::space;
    Keys all_off_to_demo = Keys{} << scenario::left << scenario::down << scenario::space;

    struct Case {
        const char* what;
        std::vector<Keys> marking;
        std::vector<int> marked;
        std::string file;
    } cases[] = {
        {"three marked from the last slot back: the last page is closed by the run",
         {to_layer, layer_to_all_off, all_off_to_demo},
         {demo_slot, all_off_slot, layer_slot},
         printed(multi_demo_sheet()) + five_line_feeds + printed(all_off_sheet) + "\f" +
             printed(layer_sheet) + five_line_feeds + "\f"},
        {"two marked, one page: no second form feed",
         {to_all_off, all_off_to_demo},
         {demo_slot, all_off_slot},
         printed(multi_demo_sheet()) + five_line_feeds + printed(all_off_sheet) + "\f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case: a print file already there is not cut
        // without a question.
        Folder folder{{"multis.syx", dumps::multi_bank(bank_multis())}};
        Keys keys = through_prompt("multis.syx");
        for (const Keys& part : c.marking)
            keys.strokes.insert(keys.strokes.end(), part.strokes.begin(), part.strokes.end());
        const std::size_t accept = keys.strokes.size();
        keys << scenario::enter;
        keys << scenario::space << scenario::enter;  // Print
        for (int i = 0; i < 5; ++i) keys << scenario::space;
        keys << scenario::enter;         // File
        keys << "2" << scenario::enter;  // two sheets to a page
        keys << "sheets.txt" << scenario::enter;
        Result r = run(keys, folder.path);
        EXPECT_TRUE(r.ended);
        EXPECT_FALSE(r.out_of_keys);
        ASSERT_EQ(r.waits.size(), keys.strokes.size()) << "no pause and no message";

        // The grid showed the multis' names, the marked ones highlighted.
        const Snapshot& grid = r.waits[accept];
        EXPECT_EQ(text_at(grid, 11, 5, 10), "Multi Demo");
        EXPECT_EQ(text_at(grid, 25, 4, 10), "All Off 10");
        EXPECT_EQ(text_at(grid, 53, 9, 10), "Layer 31  ");
        for (int slot = 0; slot < 32; ++slot) {
            bool marked = std::find(c.marked.begin(), c.marked.end(), slot) != c.marked.end();
            EXPECT_EQ(attribute_at(grid, slot / 8 * 14 + 11, slot % 8 + 3),
                      marked ? highlight : desktop_text)
                << "slot " << slot;
        }

        std::vector<std::uint8_t> bytes = scenario::read_file(folder.path + "/sheets.txt");
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.file);
    }
}

}  // namespace
