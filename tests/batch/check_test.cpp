// vellumtone-sheets --check and --fix-checksums run as the built program on
// dumps built here and on the files of the wild: each problem on its line,
// the exit statuses, and a mended copy that differs from its input in the
// checksum bytes that were wrong and nowhere else.
#include <dirent.h>
#include <fcntl.h>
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
#include "tests/support/midi_files.h"
#include "tests/support/pty_peer.h"
#include "tests/support/wild_files.h"

namespace {

using dumps::Bytes;
using dumps::seal;
using run_sheets::differing;
using run_sheets::Folder;
using run_sheets::folder_entries;
using run_sheets::lines_of;
using run_sheets::ProgramRun;
using run_sheets::sheets;

// 32 singles "SINGLE 01" to "SINGLE 32", the volume byte of each its slot,
// checksums right. Slot 2, "SINGLE 03" with volume byte 2, has the checksum
// 0xA5 + 613 (its name) + 2 = 780, 0x0C in seven bits; slot 22, "SINGLE 23"
// with volume byte 22, 0xA5 + 615 + 22 = 802, 0x22.
std::vector<SingleRecord> bank_patches() {
    return dumps::distinct_singles(0);
}

TEST(BatchCheck, EachProblemIsOneLineNamingFileRecordSlotAndName) {
    const Bytes yamaha = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    auto bank_with = [](auto change) {
        std::vector<SingleRecord> patches = bank_patches();
        change(patches);
        return dumps::single_bank(patches);
    };
    auto resealed = [](int slot, int byte, std::uint8_t value) {
        return [=](std::vector<SingleRecord>& p) {
            p[slot][byte] = value;
            seal(p[slot]);
        };
    };
    auto head_byte = [](Bytes bytes, int at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    const Bytes clean = dumps::single_bank(bank_patches());
    MultiRecord multi = demo_patches::multi_demo();
    multi[51 + 1] = 49;  // section 2: transpose +25
    seal(multi);

    struct Case {
        std::string what;
        Bytes bytes;
        std::vector<std::string> lines;  // each after "bank.syx: "
    };
    const std::string bank = "record 1 (32 singles)";
    const Case cases[] = {
        {"a clean bank", clean, {}},
        {"a checksum spoiled",
         bank_with([](std::vector<SingleRecord>& p) { p[2][87] ^= 0x01; }),
         {bank + ", A3 \"SINGLE 03\": checksum 0x0D, should be 0x0C"}},
        {"channel 19", head_byte(clean, 2, 0x12), {bank + ": channel byte 0x12, above 0x0F"}},
        {"memory 5",
         head_byte(clean, 6, 0x05),
         {bank + ": memory byte 0x05, not 0x00 (internal) or 0x01 (card)"}},
        {"block selector 0x10",
         head_byte(clean, 7, 0x10),
         {bank + ": block selector 0x10, not 0x00 (singles I) or 0x20 (singles i)"}},
        {"closing byte 0x00",
         head_byte(clean, static_cast<int>(clean.size()) - 1, 0x00),
         {bank + ": ends with 0x00, not 0xF7"}},
        {"no closing byte",
         Bytes(clean.begin(), clean.end() - 1),
         {bank + ": has no closing byte 0xF7"}},
        {"a data byte of 0x85, checksum right",
         bank_with(resealed(1, 47, 0x85)),
         // Counted from the start of the file: the head's 8 bytes, A1's 88,
         // then 47.
         {bank + ", A2 \"SINGLE 02\": byte 143 (byte 47 of the patch) is 0x85, above 127"}},
        {"fields outside the ranges",
         bank_with([&](std::vector<SingleRecord>& p) {
             resealed(3, 48, 101)(p);   // A4: S2 env attack
             resealed(4, 11, 0x03)(p);  // A5: poly mode 3, two sources
             resealed(5, 10, 100)(p);   // A6: volume 101
             p[6][35] = 0x02;           // A7: S1 key track, coarse 50: -34
             resealed(6, 27, 50)(p);
             resealed(7, 27, 50)(p);  // A8: coarse 50 without key track: a fixed key
         }),
         {bank + ", A4 \"SINGLE 04\": S2 Env Attack 101, the K1 uses 0 to 100",
          bank + ", A5 \"SINGLE 05\": Poly Mode ???, the K1 uses PL1 to SOLO",
          bank + ", A6 \"SINGLE 06\": Volume 101, the K1 uses 1 to 100",
          bank + ", A7 \"SINGLE 07\": S1 Freq Coarse (Fix) -34, the K1 uses -24 to 24"}},
        {"a multi's transpose",
         dumps::one_multi(multi),
         {"record 1 (one multi), \"Multi Demo\": Section 2 Transpose 25, the K1 uses -24 to 24"}},
        {"another maker's message before the bank",
         dumps::join({yamaha, clean}),
         {"byte 0: skipped 9 bytes: a system-exclusive message of maker 43 (Yamaha)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        folder.file("bank.syx", c.bytes);
        ProgramRun run = sheets({"--check", "bank.syx"}, {.directory = folder.path});
        std::string expected;
        for (const std::string& line : c.lines) expected += "bank.syx: " + line + "\n";
        EXPECT_EQ(run.out, expected);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, c.lines.empty() ? 0 : 3);
    }
}

// Data as a K1 sends it at the top of each range is clean: no line, status 0.
TEST(BatchCheck, CleanDataAtEachUpperLimitGivesNoLine) {
    auto bank_with = [](auto change) {
        std::vector<SingleRecord> patches = bank_patches();
        change(patches);
        for (SingleRecord& p : patches) seal(p);
        return dumps::single_bank(patches);
    };
    auto head_byte = [](Bytes bytes, int at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    const Bytes clean = dumps::single_bank(bank_patches());
    struct Case {
        std::string what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"channel 16, byte 0x0F", head_byte(clean, 2, 0x0F)},
        {"the card, memory byte 0x01", head_byte(clean, 6, 0x01)},
        {"singles of group i, block selector 0x20", head_byte(clean, 7, 0x20)},
        {"pitch bend 12", bank_with([](std::vector<SingleRecord>& p) { p[4][15] = 12; })},
        {"coarse +24 (108) with key track, in S1 and in S4",
         bank_with([](std::vector<SingleRecord>& p) {
             p[5][27] = 108;
             p[5][35] |= 0x02;
             p[6][27 + 3] = 108;
             p[6][35 + 3] |= 0x02;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        folder.file("bank.syx", c.bytes);
        ProgramRun run = sheets({"--check", "bank.syx"}, {.directory = folder.path});
        EXPECT_EQ(run.out, "") << "a line for clean data";
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

TEST(BatchCheck, FilesThatCannotBeReadAreStatusOneAndTheOthersChecked) {
    Folder folder;
    std::vector<SingleRecord> patches = bank_patches();
    patches[2][87] ^= 0x01;
    folder.file("spoiled.syx", dumps::single_bank(patches));
    folder.file("text.syx", Bytes{'h', 'e', 'l', 'l', 'o'});

    ProgramRun run =
        sheets({"--check", "missing.syx", "text.syx", "spoiled.syx"}, {.directory = folder.path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "text.syx: byte 0: skipped 5 bytes outside any system-exclusive message\n"
              "spoiled.syx: record 1 (32 singles), A3 \"SINGLE 03\": checksum 0x0D, should be "
              "0x0C\n");
    EXPECT_NE(run.err.find("missing.syx: Could not open input file"), std::string::npos);
    EXPECT_NE(run.err.find("text.syx: File doesn't match MIDIEX format."), std::string::npos);

    ProgramRun usage =
        sheets({"--check", "--format", "csv", "spoiled.syx"}, {.directory = folder.path});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.out, "");
}

// Every byte that --check names is counted from the start of the file, in a
// raw file with a real-time byte inside the record and in a MIDI file whose
// message is split over two events; the lines of a truncated MIDI file come
// in file order; and a file of nothing but a record cut short was checked,
// and something found: status 3.
TEST(BatchCheck, BytesAreCountedFromTheFileAndLinesComeInItsOrder) {
    SingleRecord patch = dumps::single_named("HIGH BYTE");
    patch[30] = 0x90;
    seal(patch);
    Bytes raw = dumps::one_single(patch);
    ASSERT_EQ(raw.size(), 97u);
    raw.insert(raw.begin() + 18, 0xF8);  // after data byte 9: byte 30 at 8 + 1 + 30
    const Bytes message = dumps::one_single(patch);
    const Bytes rest = midi_files::without_f0(message);
    // MThd (14 bytes), MTrk head (8), then the F0 event: delta, F0, length,
    // the head's seven bytes and data bytes 0 to 11 (from byte 32); the F7
    // event: delta at 44, F7, length, data byte 12 at 47, byte 30 at 65.
    const Bytes split = midi_files::file(
        0, {midi_files::track(
               {midi_files::sysex_event(0, Bytes(rest.begin(), rest.begin() + 19)),
                midi_files::continuation_event(0, Bytes(rest.begin() + 19, rest.end()))})});
    const Bytes bank = dumps::single_bank(dumps::numbered_singles());
    Bytes cut_mid = midi_files::file(
        0, {midi_files::track({midi_files::sysex_event(0, rest),
                               midi_files::sysex_event(0, midi_files::without_f0(bank))})});
    cut_mid.resize(cut_mid.size() - 1500);

    Folder folder;
    folder.file("raw.syx", raw);
    folder.file("split.mid", split);
    folder.file("cut.mid", cut_mid);
    folder.file("cut.syx", Bytes(bank.begin(), bank.begin() + 2000));

    ProgramRun run = sheets({"--check", "raw.syx"}, {.directory = folder.path});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.out.find("raw.syx: record 1 (one single), \"HIGH BYTE\": byte 39 (byte 30 of "
                           "the patch) is 0x90, above 127\n"),
              std::string::npos)
        << run.out;
    run = sheets({"--check", "split.mid"}, {.directory = folder.path});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out,
              "split.mid: record 1 (one single), \"HIGH BYTE\": byte 65 (byte 30 of the patch) is "
              "0x90, above 127\n");

    // The damage is where the cut chunk begins, at byte 14, before the
    // records that the chunk holds: the single (its F0 event at 22, its data
    // from 32) and the bank cut short (its F0 at 122).
    run = sheets({"--check", "cut.mid"}, {.directory = folder.path});
    EXPECT_EQ(run.status, 3);
    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0].rfind("cut.mid: byte 14: the MIDI file is damaged", 0), 0u) << run.out;
    EXPECT_EQ(lines[1],
              "cut.mid: record 1 (one single), \"HIGH BYTE\": byte 62 (byte 30 of the "
              "patch) is 0x90, above 127");
    EXPECT_EQ(lines[2].rfind("cut.mid: byte 122: record 2 is cut short", 0), 0u) << run.out;

    run = sheets({"--check", "cut.syx"}, {.directory = folder.path});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(run.out.rfind("cut.syx: byte 0: record 1 is cut short", 0), 0u) << run.out;
}

// The parts that the sheets tell on standard error are problems of --check,
// in the same words; and every file of the wild mends to one whose check
// tells no checksum, differing from it in as many bytes as checksums were
// wrong.
TEST(BatchCheck, FilesOfTheWildCheckAndMend) {
    for (const wild_files::Fixture& f : wild_files::fixtures()) {
        SCOPED_TRACE(f.what);
        Folder folder;
        folder.file("in.syx", f.bytes);
        ProgramRun check = sheets({"--check", "in.syx"}, {.directory = folder.path});
        int wrong = 0;
        for (const std::string& line : f.lines) {
            if (line.find("checksum wrong") != std::string::npos) {
                ++wrong;
                continue;
            }
            if (line == "File doesn't match MIDIEX format.") {
                EXPECT_EQ(check.err, "in.syx: " + line + "\n");
                EXPECT_EQ(check.status, 1);
                continue;
            }
            EXPECT_NE(check.out.find("in.syx: " + line + "\n"), std::string::npos) << check.out;
        }
        int told = 0;
        for (const std::string& line : lines_of(check.out))
            if (line.find(": checksum 0x") != std::string::npos) ++told;
        EXPECT_EQ(told, wrong);

        ProgramRun fix =
            sheets({"--fix-checksums", "-o", "out.syx", "in.syx"}, {.directory = folder.path});
        if (f.records.empty()) {
            EXPECT_EQ(fix.status, 1);
            EXPECT_EQ(folder_entries(folder.path), std::vector<std::string>{"in.syx"});
            continue;
        }
        ASSERT_EQ(fix.status, 0) << fix.err;
        const std::string in = run_sheets::read_file(folder.path + "/in.syx");
        const std::string out = run_sheets::read_file(folder.path + "/out.syx");
        ASSERT_EQ(out.size(), in.size());
        EXPECT_EQ(differing(in, out).size(), static_cast<std::size_t>(wrong));
        ProgramRun again = sheets({"--check", "out.syx"}, {.directory = folder.path});
        EXPECT_EQ(again.out.find(": checksum 0x"), std::string::npos) << again.out;
    }
}

TEST(BatchFixChecksums, OnlyTheWrongChecksumBytesChange) {
    Folder folder;
    std::vector<SingleRecord> patches = bank_patches();
    patches[2][87] ^= 0x01;   // A3: 0x0D for 0x0C
    patches[22][87] ^= 0x01;  // C7: 0x23 for 0x22
    Bytes bank = dumps::single_bank(patches);
    // A real-time byte in A2's data: the checksums after it lie a byte later.
    bank.insert(bank.begin() + 8 + 88 + 12, 0xF8);
    const Bytes yamaha = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    folder.file("bank.syx", dumps::join({yamaha, bank, Bytes{0x01, 0x02}}));

    ProgramRun fix =
        sheets({"--fix-checksums", "-o", "fixed.syx", "bank.syx"}, {.directory = folder.path});
    EXPECT_EQ(fix.status, 0) << fix.err;
    // A3's checksum: 9 bytes of the Yamaha message, 8 of the head, the
    // real-time byte and the 3 x 88 bytes of A1 to A3, less one: 281. C7's:
    // 9 + 8 + 1 + 23 x 88 - 1 = 2041.
    EXPECT_EQ(fix.out,
              "bank.syx: record 1 (32 singles), A3 \"SINGLE 03\": checksum 0x0D set to 0x0C "
              "(byte 281)\n"
              "bank.syx: record 1 (32 singles), C7 \"SINGLE 23\": checksum 0x23 set to 0x22 "
              "(byte 2041)\n"
              "2 checksums set right in fixed.syx\n");
    const std::string in = run_sheets::read_file(folder.path + "/bank.syx");
    const std::string out = run_sheets::read_file(folder.path + "/fixed.syx");
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(differing(in, out), (std::vector<std::size_t>{281, 2041}));
    EXPECT_EQ(out[281], 0x0C);
    EXPECT_EQ(out[2041], 0x22);

    // Checked again: the parts that are not K1 dumps are still there, no
    // checksum is wrong.
    ProgramRun check = sheets({"--check", "fixed.syx"}, {.directory = folder.path});
    EXPECT_EQ(check.status, 3);
    EXPECT_EQ(check.out,
              "fixed.syx: byte 0: skipped 9 bytes: a system-exclusive message of maker 43 "
              "(Yamaha)\n"
              "fixed.syx: byte 117: dropped 1 real-time byte inside record 1\n"
              "fixed.syx: byte 2835: skipped 2 bytes outside any system-exclusive message\n");

    // A file with nothing to mend gives a copy; an existing output keeps its mode.
    ASSERT_EQ(::chmod((folder.path + "/fixed.syx").c_str(), 0640), 0);
    folder.file("again.syx", Bytes{0x00});
    ASSERT_EQ(::chmod((folder.path + "/again.syx").c_str(), 0640), 0);
    ProgramRun copy =
        sheets({"--fix-checksums", "-o", "again.syx", "fixed.syx"}, {.directory = folder.path});
    EXPECT_EQ(copy.status, 0);
    EXPECT_EQ(copy.out, "no checksum was wrong; again.syx is a copy of fixed.syx\n");
    EXPECT_EQ(run_sheets::read_file(folder.path + "/again.syx"), out);
    struct stat st;
    ASSERT_EQ(::stat((folder.path + "/again.syx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folder_entries(folder.path),
              (std::vector<std::string>{"again.syx", "bank.syx", "fixed.syx"}));
}

TEST(BatchFixChecksums, TheOutputIsNeverTheInputAndAFailedWriteLeavesNothing) {
    Folder folder;
    std::vector<SingleRecord> patches = bank_patches();
    patches[2][87] ^= 0x01;
    const std::string bank = folder.file("bank.syx", dumps::single_bank(patches));
    const std::string before = run_sheets::read_file(bank);
    ASSERT_EQ(::symlink("bank.syx", (folder.path + "/link.syx").c_str()), 0);
    ASSERT_EQ(::link(bank.c_str(), (folder.path + "/hard.syx").c_str()), 0);

    for (const char* output : {"bank.syx", "./bank.syx", "link.syx", "hard.syx", bank.c_str()}) {
        SCOPED_TRACE(output);
        ProgramRun run =
            sheets({"--fix-checksums", "-o", output, "bank.syx"}, {.directory = folder.path});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(
            run.err.find(std::string(output) + ": is the input file bank.syx; nothing written"),
            std::string::npos)
            << run.err;
    }
    EXPECT_EQ(run_sheets::read_file(bank), before);

    ProgramRun nowhere = sheets({"--fix-checksums", "-o", "no/such/folder.syx", "bank.syx"},
                                {.directory = folder.path});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("no/such/folder.syx: Could not write the mended copy"),
              std::string::npos);
    EXPECT_EQ(folder_entries(folder.path),
              (std::vector<std::string>{"bank.syx", "hard.syx", "link.syx"}));

    ProgramRun no_output = sheets({"--fix-checksums", "bank.syx"}, {.directory = folder.path});
    EXPECT_EQ(no_output.status, 2);
}

// A write that fails part way (here at the file size limit, 2,048 bytes of
// a bank of 2,825) leaves OUT as it was, or absent, and nothing beside it.
TEST(BatchFixChecksums, AFailedWriteLeavesNoTemporaryFileBesideTheOutput) {
    std::vector<SingleRecord> patches = bank_patches();
    patches[2][87] ^= 0x01;
    const Bytes bank = dumps::single_bank(patches);
    ASSERT_GT(bank.size(), 2048u);
    for (const bool out_exists : {false, true}) {
        SCOPED_TRACE(out_exists ? "over an existing OUT" : "to a new OUT");
        Folder folder;
        folder.file("bank.syx", bank);
        std::vector<std::string> entries = {"bank.syx"};
        if (out_exists) {
            folder.file("out.syx", Bytes{0x01, 0x02, 0x03});
            entries.push_back("out.syx");
        }
        ProgramRun run = sheets({"--fix-checksums", "-o", "out.syx", "bank.syx"},
                                {.directory = folder.path, .file_size_limit = 2048});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "vellumtone-sheets: out.syx: Could not write the mended copy: File too large\n");
        EXPECT_EQ(folder_entries(folder.path), entries) << "a file left beside out.syx";
        if (out_exists) {
            EXPECT_EQ(run_sheets::read_file(folder.path + "/out.syx"), "\x01\x02\x03");
        }
    }
}

// A terminal as OUT is refused before a byte is written to it: the mended
// copy is binary. The far side of a pseudo-terminal sees nothing before the
// line the test itself writes after the run.
TEST(BatchFixChecksums, ATerminalIsRefusedAsTheOutput) {
    Folder folder;
    std::vector<SingleRecord> patches = bank_patches();
    patches[2][87] ^= 0x01;
    folder.file("bank.syx", dumps::single_bank(patches));
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    // Held open here so that what the program may write stays to be read.
    const int held = ::open(terminal.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);

    ProgramRun run =
        sheets({"--fix-checksums", "-o", terminal, "bank.syx"}, {.directory = folder.path});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vellumtone-sheets: " + terminal +
                           ": Could not write the mended copy: it is a terminal\n");

    const std::string after = "after the run";
    ASSERT_EQ(::write(held, after.data(), after.size()), static_cast<ssize_t>(after.size()));
    const std::string seen = pty_peer::read_master(master, after.size());
    EXPECT_EQ(seen, after) << "bytes reached the terminal";
    EXPECT_EQ(folder_entries(folder.path), std::vector<std::string>{"bank.syx"});
    ::close(held);
    ::close(master);
}

}  // namespace
