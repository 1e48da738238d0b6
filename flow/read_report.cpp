/*
 * Gathers what went wrong while a dump file is read into one ReadReport and turns it into text for
 * the message bar. The note functions add to the report; take_cut_message sets its count of cut
 * records back to zero, so it can be called again and again during a read, while end_messages
 * leaves the report as it is. read_notice_text uses no report and builds its line from the
 * progress given.
 */
#include "flow/read_report.h"

#include "console/utf8.h"
#include "console/window.h"

void note_part(ReadReport& report, const SkippedPart& part) {
    switch (part.kind) {
        case PartKind::junk:
        case PartKind::message:
        case PartKind::real_time:
            report.skipped_bytes += part.length;
            break;
        case PartKind::cut_record:
            // A count of zero means no cut is waiting to be told, so this record starts a new run.
            if (report.cuts == 0) report.first_cut = part.record;
            ++report.cuts;
            break;
        case PartKind::midi_damage:
            report.damaged = true;
            // A later damage part replaces the offset of an earlier one.
            report.damage_offset = part.offset;
            break;
    }
}

void note_record(ReadReport& report, const ScannedRecord& record) {
    if (record.closing == Closing::end) return;
    if (report.wrong_closings == 0) report.first_wrong_closing = record.number;
    ++report.wrong_closings;
}

std::string take_cut_message(ReadReport& report) {
    if (report.cuts == 0) return {};
    std::string text;
    if (report.cuts == 1)
        text = "Record " + std::to_string(report.first_cut) + " is cut short";
    else
        text = "Records " + std::to_string(report.first_cut) + " to " +
               std::to_string(report.first_cut + report.cuts - 1) + " are cut short";
    // first_cut may keep its old value, since note_part sets it again when the count is zero.
    report.cuts = 0;
    return text;
}

std::vector<std::string> end_messages(const ReadReport& report) {
    std::vector<std::string> parts;
    if (report.damaged)
        parts.push_back("The MIDI file is damaged at byte " + grouped_number(report.damage_offset));
    if (report.skipped_bytes == 1)
        parts.push_back("Skipped 1 byte that is not a K1 dump");
    else if (report.skipped_bytes > 1)
        parts.push_back("Skipped " + grouped_number(report.skipped_bytes) +
                        " bytes that are not K1 dumps");
    if (report.wrong_closings == 1)
        parts.push_back("Record " + std::to_string(report.first_wrong_closing) +
                        " does not end with F7");
    else if (report.wrong_closings > 1)
        parts.push_back(std::to_string(report.wrong_closings) + " records do not end with F7");

    // Joined, each part after the first begins in lower case.
    std::string joined;
    for (std::string part : parts) {
        if (!joined.empty()) {
            part[0] = static_cast<char>(part[0] - 'A' + 'a');
            joined += "; ";
        }
        joined += part;
    }
    // With nothing to tell, parts goes back empty rather than holding one empty message.
    if (joined.size() <= message_bar_width) return joined.empty() ? parts : std::vector{joined};
    return parts;
}

namespace {

// A count of bytes in whole MiB, or in KiB where the file is smaller than one.
std::string in_units(std::uint64_t bytes, bool kib) {
    // The shifts round down: 1,600 KiB shows as 1 MiB.
    return grouped_number(kib ? bytes >> 10 : bytes >> 20);
}

}  // namespace

std::string read_notice_text(const std::string& name, const WalkProgress& progress) {
    // One unit serves both numbers. The size picks it, or the bytes done where the size is 0, so
    // such a notice passes from KiB to MiB at 1,048,576 bytes.
    const bool kib = (progress.size != 0 ? progress.size : progress.done) < (1u << 20);
    std::string amount = in_units(progress.done, kib);
    if (progress.size != 0) amount += " of " + in_units(progress.size, kib);
    amount += kib ? " KiB" : " MiB";
    const std::string what =
        progress.stage == WalkProgress::Stage::counting ? "Counting the records of " : "Reading ";
    const std::string end = ": " + amount + "; Esc stops";
    std::string shown = glyph_codes(name);
    const std::size_t room = message_bar_width - what.size() - end.size();
    // With room for 20, a name of 30 keeps 17 characters and the dots; the test for more than 3
    // keeps room - 3 above zero.
    if (room > 3 && shown.size() > room) shown = shown.substr(0, room - 3) + "...";
    return what + shown + end;
}
