// vellumtone-sheets writing dump files, run as the built program: copies
// with new heads (--retarget) or names (--rename, --names), banks built from
// patches of many files (--build), and the multi bank that follows its
// singles (--multis). Every test compares the bytes written with the bytes
// read, byte by byte.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dumpfile/layout.h"
#include "tests/batch/run_sheets.h"
#include "tests/support/demo_patches.h"
#include "tests/support/dumps.h"
#include "tests/support/real_dumps.h"
#include "tests/support/wild_files.h"

namespace {

using dumps::Bytes;
using dumps::seal;
using run_sheets::differing;
using run_sheets::Folder;
using run_sheets::folder_entries;
using run_sheets::lines_of;
using run_sheets::ProgramRun;
using run_sheets::read_file;
using run_sheets::sheets;

std::uint8_t byte_at(const std::string& text, std::size_t i) {
    return static_cast<std::uint8_t>(text[i]);
}

const Bytes yamaha = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};

// A Yamaha message (bytes 0 to 8); a bank of singles (its F0 at 9); a
// one-patch single numbered 0x05, IA-6, with a real-time byte in its data
// (its F0 at 9 + 2825 = 2834); a bank of multis (its F0 at 2834 + 97 + 1 =
// 2932).
Bytes three_records() {
    Bytes one = dumps::one_single(demo_patches::demo_brass(), 0x05);
    one.insert(one.begin() + 8 + 20, 0xF8);
    return dumps::join({yamaha, dumps::single_bank(dumps::distinct_singles(0)), one,
                        dumps::multi_bank(dumps::numbered_multis())});
}

TEST(BatchRetarget, OnlyTheHeadBytesChange) {
    Folder folder;
    folder.file("in.syx", three_records());
    ProgramRun run = sheets({"--retarget", "--channel", "5", "--memory", "card", "--group", "i",
                             "-o", "out.syx", "in.syx"},
                            {.directory = folder.path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "in.syx: record 1 (32 singles): head F0 40 00 21 00 03 00 00 -> F0 40 04 21 00 03 "
              "01 20\n"
              "in.syx: record 2 (one single): head F0 40 00 20 00 03 00 05 -> F0 40 04 20 00 03 "
              "01 25\n"
              "in.syx: record 3 (32 multis): head F0 40 00 21 00 03 00 40 -> F0 40 04 21 00 03 "
              "01 40\n"
              "3 heads rewritten in out.syx\n");
    const std::string in = read_file(folder.path + "/in.syx");
    const std::string out = read_file(folder.path + "/out.syx");
    ASSERT_EQ(out.size(), in.size());
    // Channel 5 is byte 4; the card 1; group i the bank's selector 0x20 and
    // bit 5 of the single's number. The multis' selector stays.
    EXPECT_EQ(differing(in, out),
              (std::vector<std::size_t>{11, 15, 16, 2836, 2840, 2841, 2934, 2938}));
    EXPECT_EQ(byte_at(out, 11), 0x04);
    EXPECT_EQ(byte_at(out, 15), 0x01);
    EXPECT_EQ(byte_at(out, 16), 0x20);
    EXPECT_EQ(byte_at(out, 2841), 0x25);
    EXPECT_EQ(byte_at(out, 2939), 0x40);

    // Back again, one field at a time: the file as it was.
    ASSERT_EQ(
        sheets({"--retarget", "--channel=1", "-o", "a.syx", "out.syx"}, {.directory = folder.path})
            .status,
        0);
    ASSERT_EQ(sheets({"--retarget", "--memory=internal", "-o", "b.syx", "a.syx"},
                     {.directory = folder.path})
                  .status,
              0);
    ProgramRun back =
        sheets({"--retarget", "--group=I", "-o", "c.syx", "b.syx"}, {.directory = folder.path});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(read_file(folder.path + "/c.syx"), in);
    // A head that already holds what is asked is not told.
    EXPECT_EQ(back.out,
              "b.syx: record 1 (32 singles): head F0 40 00 21 00 03 00 20 -> F0 40 00 21 00 03 "
              "00 00\n"
              "b.syx: record 2 (one single): head F0 40 00 20 00 03 00 25 -> F0 40 00 20 00 03 "
              "00 05\n"
              "2 heads rewritten in c.syx\n");
}

// The three blocks of a card: each head's channel and memory, and the
// selector of the block of group i, and no other byte.
TEST(BatchRetarget, ARealCardDumpChangesInItsHeadsAlone) {
    const std::string card = real_dumps::shared_file("derived_set_3blocks.syx");
    if (card.empty()) GTEST_SKIP() << "the shared dumps are not there";
    Folder folder;
    ProgramRun run = sheets({"--retarget", "--channel", "16", "--memory", "internal", "--group",
                             "I", "-o", folder.path + "/out.syx", card});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string in = read_file(card);
    const std::string out = read_file(folder.path + "/out.syx");
    ASSERT_EQ(out.size(), in.size());
    // Records of 2825, 2825 and 2441 bytes: F0 at 0, 2825 and 5650.
    EXPECT_EQ(differing(in, out),
              (std::vector<std::size_t>{2, 6, 2825 + 2, 2825 + 6, 2825 + 7, 5650 + 2, 5650 + 6}));
    for (std::size_t at : {2u, 2827u, 5652u}) EXPECT_EQ(byte_at(out, at), 0x0F);
    for (std::size_t at : {6u, 2831u, 5656u}) EXPECT_EQ(byte_at(out, at), 0x00);
    EXPECT_EQ(byte_at(out, 2832), 0x00);
    ProgramRun check = sheets({"--check", folder.path + "/out.syx"});
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.status, 0);
}

TEST(BatchRetarget, NeverOverAnInputAndUsageErrors) {
    Folder folder;
    const std::string in = folder.file("in.syx", three_records());
    ASSERT_EQ(::symlink("in.syx", (folder.path + "/link.syx").c_str()), 0);
    for (const char* output : {"in.syx", "./in.syx", "link.syx"}) {
        SCOPED_TRACE(output);
        ProgramRun run = sheets({"--retarget", "--channel", "2", "-o", output, "in.syx"},
                                {.directory = folder.path});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(std::string(output) + ": is the input file in.syx; nothing written"),
                  std::string::npos)
            << run.err;
    }
    const Bytes bytes = three_records();
    EXPECT_EQ(read_file(in), std::string(bytes.begin(), bytes.end()));

    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--retarget", "--channel", "2", "in.syx"},
         "--retarget writes a new file: name it with -o"},
        {{"--retarget", "-o", "x.syx", "in.syx"},
         "--retarget: give the head's new --channel, --memory or --group"},
        {{"--retarget", "--channel", "17", "-o", "x.syx", "in.syx"},
         "--channel: '17' is not a MIDI channel, 1 to 16"},
        {{"--retarget", "--channel", "0", "-o", "x.syx", "in.syx"},
         "--channel: '0' is not a MIDI channel, 1 to 16"},
        {{"--retarget", "--memory", "rom", "-o", "x.syx", "in.syx"},
         "--memory: 'rom' is neither internal nor card"},
        {{"--retarget", "--group", "ii", "-o", "x.syx", "in.syx"},
         "--group: 'ii' is neither I (IA-1 to ID-8) nor i (iA-1 to iD-8)"},
        {{"--retarget", "--channel", "2", "-o", "x.syx", "in.syx", "link.syx"},
         "--retarget writes a copy of one file at a time"},
        {{"--group", "i", "in.syx"},
         "--group sets the group of written banks: use it with --retarget or --build"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ProgramRun run = sheets(c.args, {.directory = folder.path});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(lines_of(run.err).front(), "vellumtone-sheets: " + c.error);
    }
    EXPECT_EQ(folder_entries(folder.path), (std::vector<std::string>{"in.syx", "link.syx"}));
}

TEST(BatchRetarget, GroupOfAFileOfMultisIsAnError) {
    // Multis have no group: the copy would be the file itself.
    Folder folder;
    folder.file("multis.syx", dumps::multi_bank(dumps::numbered_multis()));
    folder.file("one.syx", dumps::one_multi(dumps::numbered_multis()[3], 0x43));
    for (const char* file : {"multis.syx", "one.syx"}) {
        SCOPED_TRACE(file);
        for (const char* group : {"i", "I"}) {
            ProgramRun run = sheets({"--retarget", "--group", group, "-o", "out.syx", file},
                                    {.directory = folder.path});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "vellumtone-sheets: --retarget: " + std::string(file) +
                                   " holds no singles, and --group is for singles; nothing "
                                   "written\n");
        }
    }
    EXPECT_EQ(folder_entries(folder.path), (std::vector<std::string>{"multis.syx", "one.syx"}));
    // With singles in the file too, --group sets theirs.
    folder.file("both.syx", dumps::join({dumps::single_bank(dumps::distinct_singles(0)),
                                         dumps::multi_bank(dumps::numbered_multis())}));
    ProgramRun both = sheets({"--retarget", "--group", "i", "-o", "out.syx", "both.syx"},
                             {.directory = folder.path});
    EXPECT_EQ(both.status, 0) << both.err;
}

// The 88 bytes of single slot `slot` of a bank that begins at `record`, or of
// a one-patch record there (slot 0).
std::string single_at(const std::string& file, std::size_t record, int slot) {
    return file.substr(record + 8 + 88 * static_cast<std::size_t>(slot), 88);
}

// The slots named at the start of diff lines ("C1 \"UndrPressr\" ...").
std::set<std::string> slots_in(const std::string& diff) {
    std::set<std::string> slots;
    for (const std::string& line : lines_of(diff)) slots.insert(line.substr(0, 2));
    return slots;
}

bool checksums_right(const std::string& bank) {
    for (int slot = 0; slot < 32; ++slot) {
        const std::string p = single_at(bank, 0, slot);
        unsigned sum = 0xA5;
        for (int i = 0; i < 87; ++i) sum += static_cast<std::uint8_t>(p[i]);
        if ((sum & 0x7F) != static_cast<std::uint8_t>(p[87])) return false;
    }
    return true;
}

// Patches of three real dumps, two of them placed, the rest from the base.
TEST(BatchBuild, PatchesOfThreeRealDumpsLandInTheirSlots) {
    const std::string bank_1 = real_dumps::shared_file("knobkraft_bank_1.syx");
    const std::string bank_2 = real_dumps::shared_file("knobkraft_bank_2.syx");
    if (bank_1.empty() || bank_2.empty()) GTEST_SKIP() << "the shared dumps are not there";
    const std::string init =
        std::string(VELLUMTONE_SOURCE_DIR) + "/tests/fixtures/edisyn_KawaiK1.init.syx";
    Folder folder;
    const std::string out = folder.path + "/new.syx";
    ProgramRun run = sheets({"--build", "-o", out, bank_1 + ":A1-A8", bank_2 + ":B1=C1",
                             init + "=D8", "--base", bank_2});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string built = read_file(out);
    const std::string one = read_file(bank_1);
    const std::string two = read_file(bank_2);
    const std::string single = read_file(init);
    ASSERT_EQ(built.size(), 2825u);
    // The head of the first source bank: channel 1, the card, group I.
    EXPECT_EQ(built.substr(0, 8), std::string("\xF0\x40\x00\x21\x00\x03\x01\x00", 8));
    EXPECT_EQ(byte_at(built, 2824), 0xF7);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(single_at(built, 0, slot), single_at(one, 0, slot));
    EXPECT_EQ(single_at(built, 0, 16), single_at(two, 0, 8));     // C1 from B1
    EXPECT_EQ(single_at(built, 0, 31), single_at(single, 0, 0));  // D8
    for (int slot : {8, 9, 15, 17, 23, 24, 30})
        EXPECT_EQ(single_at(built, 0, slot), single_at(two, 0, slot)) << slot;
    EXPECT_TRUE(checksums_right(built));
    EXPECT_NE(run.out.find("C1 <- " + bank_2 + ": record 1 (32 singles), B1 \"VeloString\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(
        run.out.find("D8 <- " + init + ": record 1 (one single), A1 of group I \"Init Patch\"\n"),
        std::string::npos);

    ProgramRun check = sheets({"--check", out});
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(check.status, 0);
    ProgramRun diff = sheets({"--diff", bank_2, out});
    EXPECT_EQ(diff.status, 1);
    EXPECT_EQ(slots_in(diff.out),
              (std::set<std::string>{"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "C1", "D8"}));
}

template <typename Record>
void store_name_of(Record& r, const std::string& name) {
    for (int i = 0; i < 10; ++i)
        r[i] = static_cast<std::uint8_t>(i < static_cast<int>(name.size()) ? name[i] : ' ');
}

std::string bytes_of(const SingleRecord& r) {
    return std::string(r.begin(), r.end());
}

// The same rules on banks built here: a bank's patches by slot, a range, a
// record of a file of several, placed or not; the head from the options and
// the first source bank.
TEST(BatchBuild, SourcesPlacesAndTheHead) {
    Folder folder;
    const std::vector<SingleRecord> ones = dumps::distinct_singles(0);   // volumes 0 to 31
    const std::vector<SingleRecord> twos = dumps::distinct_singles(40);  // volumes 40 to 71
    folder.file("one.syx", dumps::single_bank(ones));
    // Record 1 is a bank of multis, record 2 a bank of singles of group i.
    folder.file("two.syx", dumps::join({dumps::multi_bank(dumps::numbered_multis()),
                                        dumps::single_bank(twos, 0x20)}));
    folder.file("brass.syx", dumps::one_single(demo_patches::demo_brass()));
    ProgramRun run = sheets({"--build", "-o", "new.syx", "--channel", "9", "--memory", "card",
                             "brass.syx", "two.syx:2:D7-D8=A1", "one.syx:C1-D8", "one.syx:A1-B5"},
                            {.directory = folder.path});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string built = read_file(folder.path + "/new.syx");
    ASSERT_EQ(built.size(), 2825u);
    // Channel 9 is 08; the group is that of the first source bank, two.syx's
    // record 2: i.
    EXPECT_EQ(built.substr(0, 8), std::string("\xF0\x40\x08\x21\x00\x03\x01\x20", 8));
    // Placed: D7 and D8 of record 2 at A1 and A2; then in the free slots in
    // order: Demo Brass at A3, C1 to D8 of one.syx at A4 to B3, its A1 to B5
    // at B4 to D8.
    EXPECT_EQ(single_at(built, 0, 0), bytes_of(twos[30]));
    EXPECT_EQ(single_at(built, 0, 1), bytes_of(twos[31]));
    EXPECT_EQ(single_at(built, 0, 2), bytes_of(demo_patches::demo_brass()));
    for (int k = 0; k < 16; ++k) EXPECT_EQ(single_at(built, 0, 3 + k), bytes_of(ones[16 + k])) << k;
    for (int k = 0; k < 13; ++k) EXPECT_EQ(single_at(built, 0, 19 + k), bytes_of(ones[k])) << k;
    EXPECT_EQ(lines_of(run.out).back(), "new.syx: 32 singles of the card, group i, channel 9");

    // A bank of multis; --group I for a bank of singles whose source is of i.
    ProgramRun multis =
        sheets({"--build", "-o", "multis.syx", "two.syx"}, {.directory = folder.path});
    ASSERT_EQ(multis.status, 0) << multis.err;
    const std::string two = read_file(folder.path + "/two.syx");
    EXPECT_EQ(read_file(folder.path + "/multis.syx"), two.substr(0, 2441));
    ProgramRun group = sheets({"--build", "-o", "group.syx", "--group", "I", "two.syx:2:A1-D8"},
                              {.directory = folder.path});
    ASSERT_EQ(group.status, 0) << group.err;
    const std::string regrouped = read_file(folder.path + "/group.syx");
    EXPECT_EQ(regrouped.substr(0, 8), std::string("\xF0\x40\x00\x21\x00\x03\x00\x00", 8));
    EXPECT_EQ(regrouped.substr(8), two.substr(2441 + 8));
}

TEST(BatchBuild, WhatCannotBeBuiltIsToldAndNothingWritten) {
    Folder folder;
    folder.file("one.syx", dumps::single_bank(dumps::distinct_singles(0)));
    folder.file("multis.syx", dumps::multi_bank(dumps::numbered_multis()));
    folder.file("brass.syx", dumps::one_single(demo_patches::demo_brass()));
    struct Case {
        std::vector<std::string> sources;
        std::string error;
    };
    const Case cases[] = {
        {{"one.syx:A1-A3"},
         "the sources give 3 patches: 29 of the 32 are missing (give more, or --base FILE for "
         "the rest)"},
        {{"brass.syx"},
         "the sources give 1 patch: 31 of the 32 are missing (give more, or --base FILE for "
         "the rest)"},
        {{"one.syx", "brass.syx"}, "33 patches for 32 slots: 1 too many"},
        {{"one.syx:A1-A2=D8"}, "one.syx:A1-A2=D8 runs past D8 from D8"},
        {{"one.syx:A1=B2", "one.syx:C1=B2", "--base", "one.syx"}, "B2 is filled twice"},
        {{"one.syx:A1-D7", "multis.syx:A1"},
         "multis.syx:A1 names multis, the bank singles: singles and multis are never mixed in one "
         "bank"},
        {{"one.syx:A1-D7", "multis.syx"},
         "multis.syx holds no singles: singles and multis are never mixed in one bank"},
        {{"brass.syx:A2", "--base", "one.syx"}, "brass.syx holds no bank, so it has no slots"},
        {{"one.syx:2:A1", "--base", "one.syx"}, "one.syx has no record 2"},
        {{"multis.syx:A1", "--base", "one.syx"}, "the base one.syx holds no bank of multis"},
        // A file that is there, with slots that are none.
        {{"one.syx:E9"}, "one.syx:E9: no slot 'E9': slots are A1 to D8"},
        {{"one.syx:A1-E1"}, "one.syx:A1-E1: no slot 'E1': slots are A1 to D8"},
        {{"one.syx:D8-A1"}, "one.syx:D8-A1: no slots 'D8-A1': D8 comes after A1"},
        {{"one.syx=E1"}, "one.syx=E1: no slot 'E1': slots are A1 to D8"},
        {{"one.syx:A1=D9"}, "one.syx:A1=D9: no slot 'D9': slots are A1 to D8"},
        {{"one.syx:1:A0"}, "one.syx:1:A0: no slot 'A0': slots are A1 to D8"},
        {{"multis.syx", "--group", "i"}, "--group is for singles: the new bank holds multis"},
        {{"multis.syx:A1-A2", "--group", "I", "--base", "multis.syx"},
         "--group is for singles: the new bank holds multis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> args = {"--build", "-o", "new.syx"};
        args.insert(args.end(), c.sources.begin(), c.sources.end());
        ProgramRun run = sheets(args, {.directory = folder.path});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vellumtone-sheets: --build: " + c.error + "; nothing written\n");
    }
    // Never over an input, by whatever path: a source, the base.
    for (const char* output : {"one.syx", "./brass.syx"}) {
        ProgramRun run = sheets({"--build", "-o", output, "brass.syx", "--base", "one.syx"},
                                {.directory = folder.path});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(std::string(output) + ": is the input file"), std::string::npos)
            << run.err;
    }
    EXPECT_EQ(folder_entries(folder.path),
              (std::vector<std::string>{"brass.syx", "multis.syx", "one.syx"}));
    ProgramRun usage = sheets({"--build", "one.syx"}, {.directory = folder.path});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(lines_of(usage.err).front(),
              "vellumtone-sheets: --build writes a new file: name it with -o");
}

// The line of a CSV table whose grid cell is `grid`, its name field set to
// `name` (as a spreadsheet saves an edited cell).
void edit_csv_name(std::string& csv, const std::string& grid, const std::string& old_name,
                   const std::string& name, int record = 1) {
    std::size_t start = 0;
    while (start < csv.size()) {
        const std::size_t end = csv.find('\n', start);
        const std::string line = csv.substr(start, end - start);
        // Joined by append: GCC 12 warns of an overlap in a + chain.
        std::string key = ",";
        key.append(std::to_string(record)).append(",");
        std::string cell = ",";
        cell.append(grid).append(",");
        std::string old_cell = ",";
        old_cell.append(old_name).append(",");
        if (line.find(key) != std::string::npos && line.find(cell) != std::string::npos) {
            const std::size_t at = line.find(old_cell);
            ASSERT_NE(at, std::string::npos) << line;
            csv.replace(start + at + 1, old_name.size(), name);
            return;
        }
        start = end + 1;
    }
    ADD_FAILURE() << "no row " << grid;
}

// A copy renamed by a table that --format csv wrote and that was then edited:
// the rows changed, and they alone, get their names; the others, written
// back as they were read, change nothing.
TEST(BatchNames, AnEditedCsvRenamesExactlyTheRowsChanged) {
    Folder folder;
    folder.file("bank.syx", dumps::single_bank(dumps::distinct_singles(0)));
    ProgramRun csv =
        sheets({"--format", "csv", "-o", "bank.csv", "bank.syx"}, {.directory = folder.path});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::string table = read_file(folder.path + "/bank.csv");
    // The names are stored with a trailing blank, which the CSV keeps in quotes.
    edit_csv_name(table, "A3", "\"SINGLE 03 \"", "Warm Pad");
    edit_csv_name(table, "C7", "\"SINGLE 23 \"", "\"Calm, Deep\"");
    folder.file("bank.csv", Bytes(table.begin(), table.end()));

    ProgramRun run =
        sheets({"--names", "bank.csv", "-o", "new.syx", "bank.syx"}, {.directory = folder.path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "bank.syx: record 1 (32 singles), A3 \"SINGLE 03\" renamed \"Warm Pad\"\n"
              "bank.syx: record 1 (32 singles), C7 \"SINGLE 23\" renamed \"Calm, Deep\"\n"
              "2 patches renamed in new.syx\n");
    const std::string in = read_file(folder.path + "/bank.syx");
    const std::string out = read_file(folder.path + "/new.syx");
    ASSERT_EQ(out.size(), in.size());
    // A3's name is at 8 + 2 x 88 = 184, its checksum at 184 + 87 = 271;
    // C7's at 8 + 22 x 88 = 1944 and 2031. "SINGLE 03 " and "Warm Pad  "
    // differ in all ten bytes but the blank at 9; "SINGLE 23 " and
    // "Calm, Deep" in all ten.
    std::vector<std::size_t> expected;
    for (std::size_t i = 184; i < 184 + 9; ++i) expected.push_back(i);
    expected.push_back(271);
    for (std::size_t i = 1944; i < 1944 + 10; ++i) expected.push_back(i);
    expected.push_back(2031);
    EXPECT_EQ(differing(in, out), expected);
    EXPECT_EQ(out.substr(184, 10), "Warm Pad  ");
    EXPECT_EQ(out.substr(1944, 10), "Calm, Deep");
    // Right checksums: 0xA5 + "Warm Pad  " (87 + 97 + 114 + 109 + 32 + 80 +
    // 97 + 100 + 32 + 32 = 780) + the volume byte 2 = 947, 0x33 in seven bits.
    EXPECT_EQ(byte_at(out, 271), 0x33);
    ProgramRun check = sheets({"--check", "new.syx"}, {.directory = folder.path});
    EXPECT_EQ(check.out, "");
    ProgramRun list = sheets({"--list", "new.syx"}, {.directory = folder.path});
    EXPECT_NE(list.out.find("Warm Pad"), std::string::npos);
    EXPECT_NE(list.out.find("Calm, Deep"), std::string::npos);

    // The table written again from the copy and given back renames nothing.
    ProgramRun again_csv =
        sheets({"--format", "csv", "-o", "new.csv", "new.syx"}, {.directory = folder.path});
    ASSERT_EQ(again_csv.status, 0);
    ProgramRun again =
        sheets({"--names", "new.csv", "-o", "same.syx", "new.syx"}, {.directory = folder.path});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "0 patches renamed in same.syx\n");
    EXPECT_EQ(read_file(folder.path + "/same.syx"), out);
}

// A table of one bank, as --format csv writes it (its file and record
// columns included), names the slots of a bank that --build makes.
TEST(BatchNames, ATableOfOneBankNamesTheSlotsOfABuiltBank) {
    Folder folder;
    folder.file("bank.syx", dumps::single_bank(dumps::distinct_singles(0)));
    ProgramRun csv =
        sheets({"--format", "csv", "-o", "bank.csv", "bank.syx"}, {.directory = folder.path});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::string table = read_file(folder.path + "/bank.csv");
    edit_csv_name(table, "A3", "\"SINGLE 03 \"", "Warm Pad");
    folder.file("bank.csv", Bytes(table.begin(), table.end()));

    ProgramRun run = sheets({"--build", "-o", "new.syx", "bank.syx", "--names", "bank.csv"},
                            {.directory = folder.path});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string in = read_file(folder.path + "/bank.syx");
    const std::string out = read_file(folder.path + "/new.syx");
    ASSERT_EQ(out.size(), in.size());
    // A3's name at 8 + 2 x 88 = 184 (all but its blank at 9 differ), its
    // checksum at 271; nothing else.
    std::vector<std::size_t> expected;
    for (std::size_t i = 184; i < 184 + 9; ++i) expected.push_back(i);
    expected.push_back(271);
    EXPECT_EQ(differing(in, out), expected);
    EXPECT_EQ(out.substr(184, 10), "Warm Pad  ");
}

// A table of several banks names each by its file and record; a --rename
// N:SLOT names a slot of record N.
TEST(BatchNames, ATableOfSeveralBanksAndRecordNumbers) {
    Folder folder;
    folder.file("set.syx", dumps::join({dumps::single_bank(dumps::distinct_singles(0)),
                                        dumps::single_bank(dumps::distinct_singles(40), 0x20),
                                        dumps::multi_bank(dumps::numbered_multis())}));
    folder.file("other.syx", dumps::single_bank(dumps::distinct_singles(0)));
    ProgramRun csv = sheets({"--format", "csv-singles", "-o", "set.csv", "set.syx", "other.syx"},
                            {.directory = folder.path});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::string table = read_file(folder.path + "/set.csv");
    edit_csv_name(table, "A1", "\"SINGLE 01 \"", "Second A1", 2);
    folder.file("set.csv", Bytes(table.begin(), table.end()));
    ProgramRun run =
        sheets({"--names", "set.csv", "--rename", "3:B2=Multi B2", "-o", "new.syx", "set.syx"},
               {.directory = folder.path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "set.syx: record 2 (32 singles), A1 \"SINGLE 01\" renamed \"Second A1\"\n"
              "set.syx: record 3 (32 multis), B2 \"MULTI 10\" renamed \"Multi B2\"\n"
              "2 patches renamed in new.syx\n");
    const std::string in = read_file(folder.path + "/set.syx");
    const std::string out = read_file(folder.path + "/new.syx");
    // Record 2's A1 at 2825 + 8; record 3's B2 at 2 x 2825 + 8 + 9 x 76.
    EXPECT_EQ(out.substr(2833, 10), "Second A1 ");
    EXPECT_EQ(out.substr(5650 + 8 + 684, 10), "Multi B2  ");
    // "SINGLE 01 " and "Second A1 " differ in e, c, o, n, d and A (6 bytes),
    // "MULTI 10  " and "Multi B2  " in u, l, t, i, B and 2 (6), and each
    // patch in its checksum.
    EXPECT_EQ(differing(in, out).size(), 6u + 1u + 6u + 1u);
    ProgramRun check = sheets({"--check", "new.syx"}, {.directory = folder.path});
    EXPECT_EQ(check.out, "");
}

TEST(BatchNames, ANameTheK1CannotStoreIsToldAndNothingWritten) {
    Folder folder;
    folder.file("bank.syx", dumps::single_bank(dumps::distinct_singles(0)));
    struct Case {
        std::string name;
        std::string told;  // empty: it is stored
    };
    const Case cases[] = {
        {"Ten chars!", ""},
        {"", ""},
        {"~ and }{ ", ""},
        {"Eleven char",
         "\"Eleven char\" cannot be stored: it has 11 characters, a K1 name at most 10"},
        {"Tab\there", "\"Tab\u25CBhere\" cannot be stored: a K1 name is printable ASCII only"},
        {"Tr\xC3\xA8s", "\"Tr\xC3\xA8s\" cannot be stored: a K1 name is printable ASCII only"},
        {"Del\x7F", "\"Del\u2302\" cannot be stored: a K1 name is printable ASCII only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run = sheets({"--rename", "B4=" + c.name, "-o", "new.syx", "bank.syx"},
                                {.directory = folder.path});
        if (c.told.empty()) {
            ASSERT_EQ(run.status, 0) << run.err;
            std::string padded = c.name;
            padded.resize(10, ' ');
            EXPECT_EQ(read_file(folder.path + "/new.syx").substr(8 + 11 * 88, 10), padded);
            continue;
        }
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(lines_of(run.err).front(), "vellumtone-sheets: --rename B4: " + c.told);
    }
    // In a names file, the line is named.
    folder.file("names.txt", Bytes{'A', '1', ',', 'O', 'k', '\n', 'A', '3', ',', 'W', 'a',
                                   'y', ' ', 't', 'o', 'o', ' ',  'l', 'o', 'n', 'g', '\n'});
    ::unlink((folder.path + "/new.syx").c_str());
    ProgramRun run =
        sheets({"--names", "names.txt", "-o", "new.syx", "bank.syx"}, {.directory = folder.path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "vellumtone-sheets: names.txt: line 2, A3: \"Way too long\" cannot be stored: it "
              "has 12 characters, a K1 name at most 10; nothing written\n");
    EXPECT_EQ(folder_entries(folder.path), (std::vector<std::string>{"bank.syx", "names.txt"}));
}

// A names file as a spreadsheet may save it, with a byte order mark first,
// is read as without; a record cell that is no record number is an error
// naming the line, and nothing is written.
TEST(BatchNames, AByteOrderMarkIsSkippedAndABadRecordCellIsTold) {
    Folder folder;
    folder.file("bank.syx", dumps::single_bank(dumps::distinct_singles(0)));
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string text;
        std::string told;  // empty: A1 is renamed "Foo"
    };
    const Case cases[] = {
        {bom + "A1,Foo\n", ""},
        {bom + "file,record,grid,name\r\nbank.syx,1,A1,Foo\r\n", ""},
        {"grid,name,record\nA1,Foo,abc\n", "names.csv: line 2: 'abc' is not a record number, 1 on"},
        {"grid,name,record\nA1,Foo,-1\n", "names.csv: line 2: '-1' is not a record number, 1 on"},
        {"grid,name,record\nA1,Foo,0\n", "names.csv: line 2: '0' is not a record number, 1 on"},
        {"grid,name,record\nA1,Foo,99999999999999999999\n",
         "names.csv: line 2: '99999999999999999999' is not a record number, 1 on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder.file("names.csv", Bytes(c.text.begin(), c.text.end()));
        ::unlink((folder.path + "/new.syx").c_str());
        ProgramRun run = sheets({"--names", "names.csv", "-o", "new.syx", "bank.syx"},
                                {.directory = folder.path});
        if (c.told.empty()) {
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(read_file(folder.path + "/new.syx").substr(8, 10), "Foo       ");
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "vellumtone-sheets: " + c.told + "\n");
        EXPECT_EQ(folder_entries(folder.path), (std::vector<std::string>{"bank.syx", "names.csv"}));
    }
}

// The count at the end is of the patches whose names changed: one named
// twice is one, one named back to its own name none.
TEST(BatchNames, APatchRenamedTwiceCountsOnce) {
    Folder folder;
    folder.file("bank.syx", dumps::single_bank(dumps::distinct_singles(0)));
    struct Case {
        std::vector<std::string> renames;
        std::string last;
    };
    const Case cases[] = {
        {{"A1=x", "A1=y"}, "1 patch renamed in new.syx"},
        {{"A1=x", "A1=SINGLE 01"}, "0 patches renamed in new.syx"},
        {{"A1=x", "A2=y", "A1=z"}, "2 patches renamed in new.syx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        std::vector<std::string> arguments;
        for (const std::string& rename : c.renames) {
            arguments.push_back("--rename");
            arguments.push_back(rename);
        }
        arguments.insert(arguments.end(), {"-o", "new.syx", "bank.syx"});
        ProgramRun run = sheets(arguments, {.directory = folder.path});
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_FALSE(lines_of(run.out).empty());
        EXPECT_EQ(lines_of(run.out).back(), c.last);
    }
}

// A names file that cannot be read, missing or a folder, is told with the
// reason, by --build as by a renamed copy; nothing is written.
TEST(BatchNames, ANamesFileThatCannotBeReadIsToldWithItsReason) {
    Folder folder;
    folder.file("bank.syx", dumps::single_bank(dumps::distinct_singles(0)));
    ASSERT_EQ(::mkdir((folder.path + "/names").c_str(), 0755), 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string told;
    };
    const Case cases[] = {
        {{"--names", "names", "-o", "new.syx", "bank.syx"},
         "vellumtone-sheets: names: Could not open the names file: Is a directory\n"},
        {{"--build", "-o", "new.syx", "bank.syx", "--names", "names"},
         "vellumtone-sheets: names: Could not open the names file: Is a directory\n"},
        {{"--names", "missing.csv", "-o", "new.syx", "bank.syx"},
         "vellumtone-sheets: missing.csv: Could not open the names file: No such file or "
         "directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.told);
        ProgramRun run = sheets(c.arguments, {.directory = folder.path});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.told);
        EXPECT_EQ(folder_entries(folder.path), (std::vector<std::string>{"bank.syx", "names"}));
    }
}

// A names file larger than any table of names (16 MiB) is refused, a file
// as an endless device; nothing is written.
TEST(BatchNames, ANamesFileLargerThanAnyTableIsRefused) {
    Folder folder;
    folder.file("bank.syx", dumps::single_bank(dumps::distinct_singles(0)));
    // Lines that would each rename A1, a byte more than 16 MiB in all.
    const std::string line = "A1,Warm Pad\n";
    std::string big;
    while (big.size() <= (std::size_t{16} << 20)) big += line;
    big.resize((std::size_t{16} << 20) + 1);
    folder.file("big.csv", Bytes(big.begin(), big.end()));
    const std::string told =
        ": the names file is larger than 16 MiB, more than any table of names (a bank's CSV "
        "table is about 17 kB); is it the right file?\n";
    for (const std::string names : {"big.csv", "/dev/zero"}) {
        for (const bool build : {false, true}) {
            SCOPED_TRACE(names + (build ? " --build" : ""));
            std::vector<std::string> args = {"--names", names, "-o", "new.syx", "bank.syx"};
            if (build) args.insert(args.begin(), "--build");
            ProgramRun run = sheets(args, {.directory = folder.path});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "vellumtone-sheets: " + names + told);
            EXPECT_EQ(folder_entries(folder.path),
                      (std::vector<std::string>{"bank.syx", "big.csv"}));
        }
    }
}

// With --build the names go by the slots of the new bank; --diff names a
// slot of record N as FILE:N:SLOT.
TEST(BatchNames, NamesOfABuiltBankAndDiffOfARecordsSlot) {
    Folder folder;
    folder.file("one.syx", dumps::single_bank(dumps::distinct_singles(0)));
    folder.file("set.syx", dumps::join({dumps::multi_bank(dumps::numbered_multis()),
                                        dumps::single_bank(dumps::distinct_singles(40))}));
    folder.file("names.txt",
                Bytes{'a', '2', ',', 'F', 'r', 'o', 'm', ' ', 'f', 'i', 'l', 'e', '\r', '\n'});
    ProgramRun run = sheets({"--build", "-o", "new.syx", "set.syx:2:A1-D8", "--rename", "D8=Last",
                             "--names", "names.txt"},
                            {.directory = folder.path});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string out = read_file(folder.path + "/new.syx");
    EXPECT_EQ(out.substr(8 + 88, 10), "From file ");
    EXPECT_EQ(out.substr(8 + 31 * 88, 10), "Last      ");
    EXPECT_NE(run.out.find("A2 \"SINGLE 02\" renamed \"From file\"\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("D8 \"SINGLE 32\" renamed \"Last\"\n"), std::string::npos);

    // Volumes 41 and 1 as the sheets show the bytes 40 and 0.
    ProgramRun diff = sheets({"--diff", "set.syx:2:A1", "one.syx:A1"}, {.directory = folder.path});
    EXPECT_EQ(diff.status, 1) << diff.err;
    EXPECT_EQ(diff.out, "A1 \"SINGLE 01\" Volume: 41 -> 1\n");
    ProgramRun multis =
        sheets({"--diff", "set.syx:1:B2", "set.syx:B2"}, {.directory = folder.path});
    EXPECT_EQ(multis.status, 0) << multis.err;
    ProgramRun none = sheets({"--diff", "set.syx:3:A1", "one.syx:A1"}, {.directory = folder.path});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "vellumtone-sheets: --diff: set.syx has no record 3\n");

    const std::string card = real_dumps::shared_file("derived_set_3blocks.syx");
    const std::string multis_3 = real_dumps::shared_file("knobkraft_bank_3.syx");
    if (card.empty() || multis_3.empty()) GTEST_SKIP() << "the shared dumps are not there";
    EXPECT_EQ(sheets({"--diff", card + ":3:A1", multis_3 + ":A1"}).status, 0);
    EXPECT_EQ(sheets({"--diff", card + ":3:A1", multis_3 + ":A2"}).status, 1);
}

// 32 multis whose on sections play singles of group I all over the bank:
// multi m, section s plays IA-1 + (5m + 3s) % 32; section 8 plays iA-1 + m
// (group i); sections 6 and 7 are off. Multi 1, section 3 plays ID-8 (31)
// only in `with_d8`.
std::vector<MultiRecord> playing_multis() {
    std::vector<MultiRecord> multis = dumps::numbered_multis();
    for (int m = 0; m < 32; ++m) {
        MultiRecord& r = multis[m];
        for (int s = 0; s < 8; ++s) {
            r[11 + s] = static_cast<std::uint8_t>(s == 7 ? 32 + m : (5 * m + 3 * s) % 32);
            r[35 + s] = s == 5 || s == 6 ? 0x01 : 0x10;       // off, or VR and L+R
            r[43 + s] = static_cast<std::uint8_t>(s | 0x40);  // channel s + 1, Both
        }
        seal(r);
    }
    return multis;
}

// The single bytes that section s of multi `slot` plays, following its
// assign into the bank of its group (I: `bank`), or empty for a single of
// another group.
std::string played(const std::string& multis, int slot, int s, const std::string& bank) {
    const int assign = byte_at(multis, 8 + 76 * static_cast<std::size_t>(slot) + 11 + s) & 0x3F;
    if (assign >= 32) return "group i " + std::to_string(assign);
    return single_at(bank, 0, assign);
}

// Singles moved to other places, their multi bank given: every section
// plays the same single's bytes as before, found by following its assign in
// the old files and in the new ones.
TEST(BatchMultis, SectionsFollowTheirSinglesToTheirNewPlaces) {
    Folder folder;
    folder.file("old.syx", dumps::single_bank(dumps::distinct_singles(0)));
    folder.file("multis.syx", dumps::multi_bank(playing_multis()));
    // D1 to D8 to A1 to A8, A1 to C8 after them.
    ProgramRun run = sheets({"--build", "-o", "new.syx", "old.syx:D1-D8=A1", "old.syx:A1-C8",
                             "--multis", "multis.syx", "--multis-output", "new_multis.syx"},
                            {.directory = folder.path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string old_bank = read_file(folder.path + "/old.syx");
    const std::string new_bank = read_file(folder.path + "/new.syx");
    const std::string old_multis = read_file(folder.path + "/multis.syx");
    const std::string new_multis = read_file(folder.path + "/new_multis.syx");
    ASSERT_EQ(new_multis.size(), old_multis.size());
    int moved = 0;
    for (int m = 0; m < 32; ++m)
        for (int s = 0; s < 8; ++s) {
            SCOPED_TRACE(testing::Message() << "multi " << m << " section " << s + 1);
            EXPECT_EQ(played(new_multis, m, s, new_bank), played(old_multis, m, s, old_bank));
            if (byte_at(new_multis, 8 + 76 * m + 11 + s) !=
                byte_at(old_multis, 8 + 76 * m + 11 + s))
                ++moved;
        }
    // Every section of group I moved: 7 of each multi (the two off ones too).
    EXPECT_EQ(moved, 32 * 7);
    // A1 "MULTI 01" section 1 played IA-1, now at B1: assign 8.
    EXPECT_EQ(byte_at(new_multis, 8 + 11), 8);
    EXPECT_NE(run.out.find("A1 \"MULTI 01\" section 1: IA-1 -> IB-1\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("new_multis.syx: 224 sections follow their singles\n"),
              std::string::npos);
    // Nothing but the assigns and the checksums changed, and those are right.
    for (std::size_t i : differing(old_multis, new_multis)) {
        const std::size_t in_patch = (i - 8) % 76;
        EXPECT_TRUE((in_patch >= 11 && in_patch < 19) || in_patch == 75) << i;
    }
    ProgramRun check = sheets({"--check", "new_multis.syx", "new.syx"}, {.directory = folder.path});
    EXPECT_EQ(check.out, "");
}

// A section whose single the new bank does not hold is told, and keeps its
// assign; a single that the base puts in its old slot stays where it was,
// but one of another bank of the same memory and group is not the single a
// section played.
// --multis names a file of multis: one without any is refused, and neither
// the bank nor a copy of that file is written.
TEST(BatchMultis, AMultisFileWithoutMultisIsRefused) {
    Folder folder;
    folder.file("old.syx", dumps::single_bank(dumps::distinct_singles(0)));
    folder.file("brass.syx", dumps::one_single(demo_patches::demo_brass()));
    for (const std::string file : {"old.syx", "brass.syx"}) {
        SCOPED_TRACE(file);
        ProgramRun run = sheets({"--build", "-o", "new.syx", "old.syx", "--multis", file,
                                 "--multis-output", "new_multis.syx"},
                                {.directory = folder.path});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vellumtone-sheets: --build: --multis: " + file +
                               " holds no multis; nothing written\n");
        EXPECT_EQ(folder_entries(folder.path), (std::vector<std::string>{"brass.syx", "old.syx"}));
    }
}

TEST(BatchMultis, ASectionWhoseSingleIsNotInTheNewBankIsTold) {
    Folder folder;
    folder.file("old.syx", dumps::single_bank(dumps::distinct_singles(0)));
    folder.file("other.syx", dumps::single_bank(dumps::distinct_singles(50)));
    std::vector<MultiRecord> multis = playing_multis();
    store_name_of(multis[0], "Split");
    multis[0][11 + 2] = 31;  // section 3: ID-8
    seal(multis[0]);
    folder.file("multis.syx", dumps::multi_bank(multis));
    ProgramRun run = sheets({"--build", "-o", "new.syx", "old.syx:A1-D7", "--base", "other.syx",
                             "--multis", "multis.syx", "--multis-output", "new_multis.syx"},
                            {.directory = folder.path});
    ASSERT_EQ(run.status, 0) << run.err;
    // Besides A1's section 3, 5m + 3s is 31 (mod 32) for the on sections of
    // group I at m = 5, s = 2 (A6, section 3); 12, 1 (B5, 2); 19, 0 (C4, 1);
    // 23, 4 (C8, 5); 30, 3 (D7, 4).
    const std::string tail = " played ID-8 \"SINGLE 32\", which the new bank does not hold\n";
    EXPECT_EQ(run.err, "A1 \"Split\" section 3" + tail + "A6 \"MULTI 06\" section 3" + tail +
                           "B5 \"MULTI 13\" section 2" + tail + "C4 \"MULTI 20\" section 1" + tail +
                           "C8 \"MULTI 24\" section 5" + tail + "D7 \"MULTI 31\" section 4" + tail);
    const std::string old_multis = read_file(folder.path + "/multis.syx");
    const std::string new_multis = read_file(folder.path + "/new_multis.syx");
    // Every single but D8 stays in its slot: nothing moves.
    EXPECT_EQ(new_multis, old_multis);
    EXPECT_NE(run.out.find("new_multis.syx: 0 sections follow their singles\n"), std::string::npos)
        << run.out;

    // Multis of the card do not play the singles of internal memory.
    ProgramRun card = sheets({"--build", "-o", "new.syx", "--memory", "card", "old.syx", "--multis",
                              "multis.syx", "--multis-output", "new_multis.syx"},
                             {.directory = folder.path});
    EXPECT_EQ(card.status, 1);
    EXPECT_EQ(card.err,
              "vellumtone-sheets: --build: --multis: multis.syx holds multis of internal memory, "
              "the new bank is for the card; nothing written\n");
    ProgramRun same = sheets({"--build", "-o", "x.syx", "old.syx", "--multis", "multis.syx",
                              "--multis-output", "multis.syx"},
                             {.directory = folder.path});
    EXPECT_EQ(same.status, 1);
    EXPECT_NE(same.err.find("multis.syx: is the input file multis.syx; nothing written"),
              std::string::npos)
        << same.err;
    ProgramRun alone = sheets({"--build", "-o", "x.syx", "old.syx", "--multis", "multis.syx"},
                              {.directory = folder.path});
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(lines_of(alone.err).front(),
              "vellumtone-sheets: --multis FILE and --multis-output NEW go together");
}

// The card's real banks: group I moved, group i where it was; every
// section of the card's 32 multis plays the bytes it played before.
TEST(BatchMultis, TheRealCardsMultisFollowTheirSingles) {
    const std::string bank_1 = real_dumps::shared_file("knobkraft_bank_1.syx");
    const std::string bank_2 = real_dumps::shared_file("knobkraft_bank_2.syx");
    const std::string bank_3 = real_dumps::shared_file("knobkraft_bank_3.syx");
    if (bank_1.empty() || bank_2.empty() || bank_3.empty())
        GTEST_SKIP() << "the shared dumps are not there";
    Folder folder;
    ProgramRun run =
        sheets({"--build", "-o", folder.path + "/new.syx", bank_1 + ":C1-D8=A1", bank_1 + ":A1-B8",
                "--multis", bank_3, "--multis-output", folder.path + "/multis.syx"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string one = read_file(bank_1);
    const std::string two = read_file(bank_2);
    const std::string old_multis = read_file(bank_3);
    const std::string new_bank = read_file(folder.path + "/new.syx");
    const std::string new_multis = read_file(folder.path + "/multis.syx");
    auto plays = [&](const std::string& multis, int m, int s, const std::string& group_i) {
        const int assign = byte_at(multis, 8 + 76 * static_cast<std::size_t>(m) + 11 + s) & 0x3F;
        return assign >= 32 ? single_at(two, 0, assign - 32) : single_at(group_i, 0, assign);
    };
    for (int m = 0; m < 32; ++m)
        for (int s = 0; s < 8; ++s)
            EXPECT_EQ(plays(new_multis, m, s, new_bank), plays(old_multis, m, s, one))
                << "multi " << m << " section " << s + 1;
    // MINISERIES's section 4 played IB-5 (12), now at ID-5 (28).
    EXPECT_EQ(byte_at(old_multis, 8 + 11 + 3), 12);
    EXPECT_EQ(byte_at(new_multis, 8 + 11 + 3), 28);
    ProgramRun check = sheets({"--check", folder.path + "/multis.syx"});
    EXPECT_EQ(check.out, "");
}

// A write that fails part way (at the file size limit, 2,048 bytes of a
// bank of 2,825) leaves NEW as it was, or absent, and nothing beside it; a
// one-patch file's copy is renamed in its one slot.
TEST(BatchBuild, AFailedWriteLeavesTheOutputAsItWas) {
    for (const bool out_exists : {false, true}) {
        SCOPED_TRACE(out_exists ? "over an existing NEW" : "to a new NEW");
        Folder folder;
        folder.file("one.syx", dumps::single_bank(dumps::distinct_singles(0)));
        std::vector<std::string> entries = {"one.syx"};
        if (out_exists) {
            folder.file("new.syx", Bytes{0x01, 0x02, 0x03});
            entries.insert(entries.begin(), "new.syx");
        }
        ProgramRun run = sheets({"--build", "-o", "new.syx", "one.syx"},
                                {.directory = folder.path, .file_size_limit = 2048});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vellumtone-sheets: new.syx: Could not write it: File too large\n");
        EXPECT_EQ(folder_entries(folder.path), entries);
        if (out_exists) {
            EXPECT_EQ(read_file(folder.path + "/new.syx"), "\x01\x02\x03");
        }
    }
    Folder folder;
    folder.file("brass.syx", dumps::one_single(demo_patches::demo_brass()));
    ProgramRun one = sheets({"--rename", "A1=New Brass", "-o", "new.syx", "brass.syx"},
                            {.directory = folder.path});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(read_file(folder.path + "/new.syx").substr(8, 10), "New Brass ");
    ProgramRun other = sheets({"--rename", "B1=New Brass", "-o", "other.syx", "brass.syx"},
                              {.directory = folder.path});
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.err,
              "vellumtone-sheets: --rename, B1: record 1 holds one patch, A1; nothing written\n");
}

// -o - is standard output for the writers of dumps as for the sheets: the
// dump goes there, what was done to standard error, and no file named "-"
// is made.
TEST(BatchBuild, StandardOutputTakesTheDumpAndTheReportGoesBeside) {
    Folder folder;
    folder.file("bank.syx", dumps::single_bank(dumps::distinct_singles(0)));
    const std::string in = read_file(folder.path + "/bank.syx");
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::size_t> changed;  // the offsets at which the dump differs
        std::string told_last;
    };
    // The channel byte is the third of the head; A1's name at 8 (all but
    // "x" blanks: "SINGLE 01 " and "x         " differ in all but the
    // blank at 6 and at 9), its checksum at 95.
    const Case cases[] = {
        {{"--build", "-o", "-", "bank.syx"},
         {},
         "standard output: 32 singles of internal memory, group I, channel 1"},
        {{"--retarget", "--channel", "4", "-o", "-", "bank.syx"},
         {2},
         "1 head rewritten in standard output"},
        {{"--rename", "A1=x", "-o", "-", "bank.syx"},
         {8, 9, 10, 11, 12, 13, 15, 16, 95},
         "1 patch renamed in standard output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        ProgramRun run = sheets(c.arguments, {.directory = folder.path});
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.out.size(), in.size());
        EXPECT_EQ(differing(in, run.out), c.changed);
        ASSERT_FALSE(lines_of(run.err).empty());
        EXPECT_EQ(lines_of(run.err).back(), c.told_last);
        EXPECT_EQ(folder_entries(folder.path), (std::vector<std::string>{"bank.syx"}));
    }
}

// A table of several banks given to --build names the patches of the
// sources, wherever they land.
TEST(BatchNames, ATableOfSeveralBanksNamesTheSourcesPatchesOfABuiltBank) {
    Folder folder;
    folder.file("one.syx", dumps::single_bank(dumps::distinct_singles(0)));
    folder.file("two.syx", dumps::single_bank(dumps::distinct_singles(40)));
    ProgramRun csv = sheets({"--format", "csv", "-o", "both.csv", "one.syx", "two.syx"},
                            {.directory = folder.path});
    ASSERT_EQ(csv.status, 0) << csv.err;
    std::string table = read_file(folder.path + "/both.csv");
    // two.syx's C2 is the row after its C1; one.syx's row of C2 comes first.
    const std::size_t two_rows = table.find("two.syx,");
    ASSERT_NE(two_rows, std::string::npos);
    std::string tail = table.substr(two_rows);
    edit_csv_name(tail, "C2", "\"SINGLE 18 \"", "Two C2");
    table = table.substr(0, two_rows) + tail;
    folder.file("both.csv", Bytes(table.begin(), table.end()));
    ProgramRun run = sheets(
        {"--build", "-o", "new.syx", "two.syx:C1-C8=A1", "one.syx:A1-C8", "--names", "both.csv"},
        {.directory = folder.path});
    ASSERT_EQ(run.status, 0) << run.err;
    // two.syx's C2 lands in A2; one.syx's A1 to C8 in B1 to D8, its C2 (slot
    // 17, of the same name) in slot 25, D2, which keeps its name.
    const std::string out = read_file(folder.path + "/new.syx");
    EXPECT_EQ(out.substr(8 + 88, 10), "Two C2    ");
    EXPECT_EQ(out.substr(8 + 25 * 88, 10), "SINGLE 18 ");
    EXPECT_NE(run.out.find("A2 \"SINGLE 18\" renamed \"Two C2\"\n"), std::string::npos) << run.out;
}

// Every file of the wild, MIDI files and records among other messages
// included: a new channel changes one byte of each record read, the
// channel byte of its head, and the channel given back gives the file back.
TEST(BatchRetarget, FilesOfTheWildChangeInTheirChannelBytesAlone) {
    for (const wild_files::Fixture& f : wild_files::fixtures()) {
        if (f.records.empty()) continue;
        SCOPED_TRACE(f.what);
        Folder folder;
        folder.file("in.syx", f.bytes);
        ProgramRun run = sheets({"--retarget", "--channel", "16", "-o", "out.syx", "in.syx"},
                                {.directory = folder.path});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string in = read_file(folder.path + "/in.syx");
        const std::string out = read_file(folder.path + "/out.syx");
        ASSERT_EQ(out.size(), in.size());
        const std::vector<std::size_t> changed = differing(in, out);
        EXPECT_EQ(changed.size(), f.records.size());
        for (std::size_t at : changed) {
            EXPECT_EQ(byte_at(in, at), 0x00) << at;
            EXPECT_EQ(byte_at(out, at), 0x0F) << at;
        }
        ProgramRun back = sheets({"--retarget", "--channel", "1", "-o", "back.syx", "out.syx"},
                                 {.directory = folder.path});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(read_file(folder.path + "/back.syx"), in);
    }
}

}  // namespace
