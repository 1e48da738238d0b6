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
using run_sheets::read_file;
using run_sheets::sheets;

std::vector<std::string> folder_entries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The offsets at which two texts of the same length differ.
std::vector<std::size_t> differing(const std::string& a, const std::string& b) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) at.push_back(i);
    return at;
}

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
        {{"--channel", "2", "in.syx"},
         "--channel, --memory and --group set the heads of written banks: use them with "
         "--retarget or --build"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ProgramRun run = sheets(c.args, {.directory = folder.path});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(lines_of(run.err).front(), "vellumtone-sheets: " + c.error);
    }
    EXPECT_EQ(folder_entries(folder.path), (std::vector<std::string>{"in.syx", "link.syx"}));
}

}  // namespace
