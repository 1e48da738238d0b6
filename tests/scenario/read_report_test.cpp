// What the record loop says of what it could not read: the message of the
// records cut short, and the one at the end of the file.
#include "flow/read_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/window.h"

namespace {

// The offset is left as SkippedPart starts it, so a case that tells of a place sets it by hand, as
// damage does below.
SkippedPart part(PartKind kind, std::uint64_t length, int record = 0) {
    SkippedPart p;
    p.kind = kind;
    p.length = length;
    p.record = record;
    return p;
}

ScannedRecord closed_by(Closing closing, int number) {
    ScannedRecord r;
    r.closing = closing;
    r.number = number;
    return r;
}

TEST(ReadReport, CutRecordsAreToldOnceInOneMessage) {
    ReadReport report;
    EXPECT_EQ(take_cut_message(report), "");
    // The 2000 bytes find no place in the message, which names the record alone.
    note_part(report, part(PartKind::cut_record, 2000, 3));
    EXPECT_EQ(take_cut_message(report), "Record 3 is cut short");
    EXPECT_EQ(take_cut_message(report), "") << "told once";
    // Three parts in a row come out as one range. Record 3 was told already, so the range begins
    // at 4.
    for (int n = 4; n <= 6; ++n) note_part(report, part(PartKind::cut_record, 10, n));
    EXPECT_EQ(take_cut_message(report), "Records 4 to 6 are cut short");
    EXPECT_EQ(end_messages(report), std::vector<std::string>{})
        << "cut records are not skipped bytes";
}

TEST(ReadReport, TheEndOfTheFileTellsTheRestInOneMessage) {
    struct Case {
        const char* what;
        std::vector<SkippedPart> parts;
        std::vector<ScannedRecord> records;
        std::vector<std::string> messages;
    };
    // Length 0 with an offset: damage is told by where it lies, not by how many bytes it spoils.
    SkippedPart damage = part(PartKind::midi_damage, 0);
    damage.offset = 1234;
    // The three kinds of skipped bytes go into one sum, here 1000 + 22 + 2 = 1,024. One unclosed
    // record is named by its number, several are only counted. Two messages are joined when they
    // fit: 38 + 2 + 29 = 69 characters. With all three none are joined, though the last two alone
    // would take 41 + 2 + 29 = 72.
    const Case cases[] = {
        {"all read", {}, {closed_by(Closing::end, 1)}, {}},
        {"one byte", {part(PartKind::junk, 1)}, {}, {"Skipped 1 byte that is not a K1 dump"}},
        {"junk, a message and real-time bytes",
         {part(PartKind::junk, 1000), part(PartKind::message, 22), part(PartKind::real_time, 2, 1)},
         {},
         {"Skipped 1,024 bytes that are not K1 dumps"}},
        {"closing bytes",
         {},
         {closed_by(Closing::other, 2), closed_by(Closing::end, 3)},
         {"Record 2 does not end with F7"}},
        {"closing bytes of three records",
         {},
         {closed_by(Closing::other, 1), closed_by(Closing::missing, 2),
          closed_by(Closing::other, 4)},
         {"3 records do not end with F7"}},
        {"a damaged MIDI file and a closing byte",
         {damage},
         {closed_by(Closing::missing, 2)},
         {"The MIDI file is damaged at byte 1,234; record 2 does not end with F7"}},
        // Joined they would take 112 characters of the bar's 78.
        {"all three",
         {damage, part(PartKind::junk, 1024)},
         {closed_by(Closing::other, 2)},
         {"The MIDI file is damaged at byte 1,234", "Skipped 1,024 bytes that are not K1 dumps",
          "Record 2 does not end with F7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadReport report;
        for (const SkippedPart& p : c.parts) note_part(report, p);
        for (const ScannedRecord& r : c.records) note_record(report, r);
        EXPECT_EQ(end_messages(report), c.messages);
        for (const std::string& m : end_messages(report)) EXPECT_LE(m.size(), message_bar_width);
    }
}

// The notice of a long read: how far, of how much where the size is known,
// in MiB (KiB for a file under one), and how to stop it; a name too long
// for the bar loses its end.
TEST(ReadReport, TheNoticeOfALongReadSaysHowFarItHasCome) {
    using Stage = WalkProgress::Stage;
    struct Case {
        std::string name;
        WalkProgress progress;
        std::string text;
    };
    // The opening word takes 8 characters, the dots 3 and the rest 23, so 43 of the 100 letters
    // stay and the notice is 77 long, one under the bar's width.
    const std::string long_name(100, 'n');
    // A total of 0 means the size is not known and drops the second number. Amounts are rounded
    // down: 5 bytes over 1,500 MiB do not show. The total picks the unit, so 300 of 900 KiB stays
    // in KiB.
    const Case cases[] = {
        {"z.syx",
         {Stage::walking, 120ull << 20, 4ull << 30},
         "Reading z.syx: 120 of 4,096 MiB; Esc stops"},
        {"/dev/zero",
         {Stage::walking, (1500ull << 20) + 5, 0},
         "Reading /dev/zero: 1,500 MiB; Esc stops"},
        {"big.syx",
         {Stage::loading, 40ull << 20, 64ull << 20},
         "Reading big.syx: 40 of 64 MiB; Esc stops"},
        {"big.syx",
         {Stage::counting, 40ull << 20, 64ull << 20},
         "Counting the records of big.syx: 40 of 64 MiB; Esc stops"},
        {"small.syx",
         {Stage::loading, 300 << 10, 900 << 10},
         "Reading small.syx: 300 of 900 KiB; Esc stops"},
        {long_name,
         {Stage::walking, 1ull << 20, 2ull << 20},
         "Reading " + std::string(77 - 8 - 3 - 23, 'n') + "...: 1 of 2 MiB; Esc stops"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = read_notice_text(c.name, c.progress);
        EXPECT_EQ(text, c.text);
        EXPECT_LE(text.size(), message_bar_width);
    }
}

}  // namespace
