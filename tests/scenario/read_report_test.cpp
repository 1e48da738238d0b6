// What the record loop says of what it could not read: the message of the
// records cut short, and the one at the end of the file.
#include "flow/read_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/window.h"

namespace {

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
    note_part(report, part(PartKind::cut_record, 2000, 3));
    EXPECT_EQ(take_cut_message(report), "Record 3 is cut short");
    EXPECT_EQ(take_cut_message(report), "") << "told once";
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
    SkippedPart damage = part(PartKind::midi_damage, 0);
    damage.offset = 1234;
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

}  // namespace
