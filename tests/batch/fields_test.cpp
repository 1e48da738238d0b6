// Every field a K1 multi has beyond the sheets: the play mode of each section
// in JSON, CSV and --diff, and --check's ranges of the poly, the play mode,
// the pitch bend and a section's single read as whole bytes, and of a
// one-patch multi's number; on dumps built here and on real dumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dumpfile/layout.h"
#include "tests/batch/run_sheets.h"
#include "tests/support/demo_patches.h"
#include "tests/support/dumps.h"
#include "tests/support/real_dumps.h"

namespace {

using dumps::Bytes;
using dumps::seal;
using run_sheets::Folder;
using run_sheets::lines_of;
using run_sheets::ProgramRun;
using run_sheets::sheets;

// The CSV fields of a line without quotes (the tables here hold none).
std::vector<std::string> csv_fields(const std::string& line) {
    // The number of fields is the number of commas plus one, so an empty line gives one empty
    // field and a trailing comma gives an empty last field. The test below relies on this when it
    // compares the width of a row with that of the heading.
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        // On the last field comma is npos, and comma - start is then a count far past the end,
        // which substr cuts down to what remains of the line.
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

std::string without_cr(std::string line) {
    // With the carriage return left on, the last field of a row would hold it and the last heading
    // would never equal a column name. A line without one passes unchanged.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Multi Demo with section 1 set to MIDI (poly byte 0x10 | 0x40) and section 2
// to Both (channel byte 0x21 | 0x40).
MultiRecord demo_with_modes() {
    MultiRecord r = demo_patches::multi_demo();
    // Bytes 35 to 42 hold the poly of sections 1 to 8 and bytes 43 to 50 their channel, so a
    // section's two bytes lie eight apart. The record is sealed after both changes, since its
    // checksum has to cover them.
    r[35 + 0] = 0x50;
    r[43 + 1] = 0x61;
    seal(r);
    return r;
}

TEST(BatchFields, PlayModeOfEachSectionInJsonAndCsv) {
    Folder folder;
    const std::string built = folder.file("modes.syx", dumps::one_multi(demo_with_modes()));
    const std::string init =
        std::string(VELLUMTONE_SOURCE_DIR) + "/tests/fixtures/edisyn_KawaiK1Multi.init.syx";
    // The path is empty where the shared dumps are not installed, and the loop below then skips
    // the cases that use it. The built dump and the fixture in the source tree are tested
    // regardless.
    const std::string card = real_dumps::shared_file("knobkraft_bank_3.syx");
    struct Case {
        std::string what;
        std::string file;  // skipped when empty
        // Counted from 0 in the order of the output lines, eight to a letter: A1 is 0, A2 is 1 and
        // B1 is 8. The section beside it counts from 1.
        int slot;
        int section;  // 1 to 8
        std::string mode;
        int poly_byte, channel_byte;
    };
    // The mode is a two-bit number: bit 6 of the poly byte is its low bit, bit 6 of the channel
    // byte its high bit. Neither set is Keyboard, 0x50 with 0x01 is 1, MIDI, and 0x03 with 0x61 is
    // 2, Both.
    const Case cases[] = {
        {"built, poly bit set", built, 0, 1, "MIDI", 0x50, 0x00},
        {"built, channel bit set", built, 0, 2, "Both", 0x03, 0x61},
        {"built, an off section's channel bit", built, 0, 3, "Both", 0x21, 0x4A},
        {"an editor's init multi, section 8", init, 0, 8, "MIDI", 0x50, 0x07},
        {"an editor's init multi, section 1", init, 0, 1, "Keyboard", 0x10, 0x00},
        {"an editor's init multi, section 2", init, 0, 2, "MIDI", 0x50, 0x01},
        {"a card's A1 MINISERIES, section 1", card, 0, 1, "Both", 0x00, 0x40},
        {"a card's A2 MIAMI..., section 3", card, 1, 3, "MIDI", 0x50, 0x01},
        {"a card's B1 ELECTRBAND, section 1", card, 8, 1, "Both", 0x22, 0x60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file.empty()) {
            std::printf("skipped without the shared dumps: %s\n", c.what.c_str());
            continue;
        }
        ProgramRun json = sheets({"--format", "json", c.file});
        ASSERT_EQ(json.status, 0) << json.err;
        const std::vector<std::string> objects = lines_of(json.out);
        // JSON output is one object a line, one for each patch. The size is asserted first because
        // the slot indexes the list directly.
        ASSERT_GT(objects.size(), static_cast<std::size_t>(c.slot));
        const std::string& object = objects[c.slot];
        const std::size_t section = object.find("{\"section\":" + std::to_string(c.section) + ",");
        ASSERT_NE(section, std::string::npos);
        // The bytes are expected whole and in decimal, with their offsets in the record. For
        // section 2 of the built dump that is offset 36 with byte 3 and high_offset 44 with byte
        // 97 (0x61).
        const std::string member = "\"play_mode\":{\"value\":\"" + c.mode +
                                   "\",\"offset\":" + std::to_string(35 + c.section - 1) +
                                   ",\"byte\":" + std::to_string(c.poly_byte) +
                                   ",\"high_offset\":" + std::to_string(43 + c.section - 1) +
                                   ",\"high_byte\":" + std::to_string(c.channel_byte) + "}";
        // The search starts at the wanted section, so the play modes of earlier sections are
        // passed over. Should this section have none, the next one's would be found, and its
        // offsets would fail the comparison.
        const std::size_t at = object.find("\"play_mode\"", section);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(object.substr(at, member.size()), member);

        ProgramRun csv = sheets({"--format", "csv", c.file});
        ASSERT_EQ(csv.status, 0) << csv.err;
        const std::vector<std::string> rows = lines_of(csv.out);
        // Row 0 is the heading, so the patch of slot n is in row n + 1.
        ASSERT_GT(rows.size(), static_cast<std::size_t>(c.slot + 1));
        const std::vector<std::string> heading = csv_fields(without_cr(rows[0]));
        const std::vector<std::string> row = csv_fields(without_cr(rows[c.slot + 1]));
        // Equal widths let one index serve both the heading and the row in the loop below.
        ASSERT_EQ(row.size(), heading.size());
        const std::string column = "section" + std::to_string(c.section) + "_play_mode";
        bool found = false;
        for (std::size_t i = 0; i < heading.size(); ++i)
            if (heading[i] == column) {
                EXPECT_EQ(row[i], c.mode);
                found = true;
            }
        EXPECT_TRUE(found) << "no column " << column;
    }
}

// A change of bit 6 alone of a channel or poly byte is a change of the play
// mode, and of nothing else.
TEST(BatchFields, DiffTellsAPlayModeThatChanged) {
    Folder folder;
    folder.file("a.syx", dumps::one_multi(demo_patches::multi_demo()));
    folder.file("b.syx", dumps::one_multi(demo_with_modes()));
    ProgramRun text = sheets({"--diff", "a.syx", "b.syx"}, {.directory = folder.path});
    EXPECT_EQ(text.status, 1) << text.err;
    // The whole output is compared, so a poly or channel reported as changed along with the mode
    // would fail here.
    EXPECT_EQ(text.out,
              "\"Multi Demo\" Section 1 Play Mode: Keyboard -> MIDI\n"
              "\"Multi Demo\" Section 2 Play Mode: Keyboard -> Both\n");
    ProgramRun json =
        sheets({"--diff", "--format", "json", "a.syx", "b.syx"}, {.directory = folder.path});
    EXPECT_EQ(json.status, 1) << json.err;
    EXPECT_EQ(json.out,
              "{\"record\":1,\"name\":\"Multi Demo\",\"section\":1,\"field\":\"play_mode\","
              "\"label\":\"Play Mode\",\"from\":\"Keyboard\",\"to\":\"MIDI\"}\n"
              "{\"record\":1,\"name\":\"Multi Demo\",\"section\":2,\"field\":\"play_mode\","
              "\"label\":\"Play Mode\",\"from\":\"Keyboard\",\"to\":\"Both\"}\n");
}

TEST(BatchFields, CheckTellsValuesOutsideTheNewRanges) {
    auto multi_with = [](std::initializer_list<std::pair<int, std::uint8_t>> bytes,
                         std::uint8_t number = 0x40) {
        // Sealing comes after the changes, so that a wrong checksum adds no line of its own. The
        // patch number is not part of the record and goes to one_multi separately.
        MultiRecord r = demo_patches::multi_demo();
        for (const auto& [at, value] : bytes) r[at] = value;
        seal(r);
        return dumps::one_multi(r, number);
    };
    auto singles_with = [](int byte, std::uint8_t value) {
        std::vector<SingleRecord> patches = dumps::distinct_singles(0);
        patches[4][byte] = value;  // A5
        seal(patches[4]);
        return dumps::single_bank(patches);
    };
    struct Case {
        std::string what;
        Bytes bytes;
        std::string line;  // after "in.syx: record 1 (...)"; empty for none
    };
    const std::string multi = " (one multi), \"Multi Demo\": ";
    const std::string single = " (32 singles), A5 \"SINGLE 05\": ";
    // The poly is the low four bits, 0 for VR and otherwise one more than the voices: 0x1A holds
    // 10 and is told as 9. Single numbers and pitch bends must be read whole: the low six bits of
    // 127 are 63 and the low four of 0x72 are 2, both within range.
    const Case cases[] = {
        {"poly 9: eight voices", multi_with({{35, 0x19}}), ""},
        {"poly 10", multi_with({{35, 0x1A}}), multi + "Section 1 Poly 9, the K1 uses VR to 8"},
        {"poly 15, in section 2", multi_with({{36, 0x0F}}),
         multi + "Section 2 Poly 14, the K1 uses VR to 8"},
        {"poly 10 with the play mode's bit", multi_with({{35, 0x4A}}),
         multi + "Section 1 Poly 9, the K1 uses VR to 8"},
        {"play mode 3", multi_with({{35, 0x50}, {43, 0x40}}),
         multi + "Section 1 Play Mode ???, the K1 uses Keyboard to Both"},
        {"play mode 2, Both", multi_with({{35, 0x10}, {43, 0x40}}), ""},
        {"single 63, iD-8", multi_with({{12, 63}}), ""},
        {"single 64", multi_with({{12, 64}}),
         multi + "Section 2 Sngl Assign 64, the K1 uses IA-1 to iD-8"},
        {"single 127, in an off section", multi_with({{18, 127}}),
         multi + "Section 8 Sngl Assign 127, the K1 uses IA-1 to iD-8"},
        {"multi number 0x5F, D8", multi_with({}, 0x5F), ""},
        {"multi number 0x60", multi_with({}, 0x60),
         " (one multi): patch number 0x60, above 0x5F (the last multi, D8)"},
        {"multi number 0x7F", multi_with({}, 0x7F),
         " (one multi): patch number 0x7F, above 0x5F (the last multi, D8)"},
        {"pitch bend 12", singles_with(15, 12), ""},
        {"pitch bend 13", singles_with(15, 13), single + "Pitch Bend 13, the K1 uses 0 to 12"},
        {"pitch bend 16", singles_with(15, 16), single + "Pitch Bend 16, the K1 uses 0 to 12"},
        {"pitch bend 0x72", singles_with(15, 0x72), single + "Pitch Bend 114, the K1 uses 0 to 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        folder.file("in.syx", c.bytes);
        ProgramRun run = sheets({"--check", "in.syx"}, {.directory = folder.path});
        // An exact match also shows that the one bad value gives one line and no more.
        EXPECT_EQ(run.out, c.line.empty() ? "" : "in.syx: record 1" + c.line + "\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, c.line.empty() ? 0 : 3);
    }
}

// The real dumps are as a K1 sends them, each alone and all at once.
TEST(BatchFields, CheckIsSilentOnEveryRealDump) {
    const std::vector<std::string> files = real_dumps::all_files();
    ASSERT_GE(files.size(), 3u);
    if (real_dumps::shared_folder().empty())
        std::printf("the shared dumps are not there: the fixtures alone are checked\n");
    // Gathers every file for the last run, which shows that checking many files in one call stays
    // as silent as checking each alone.
    std::vector<std::string> args = {"--check"};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ProgramRun run = sheets({"--check", file});
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        args.push_back(file);
    }
    ProgramRun all = sheets(args);
    EXPECT_EQ(all.out, "");
    EXPECT_EQ(all.status, 0);
}

}  // namespace
