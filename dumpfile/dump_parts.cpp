// The skipped parts of a dump file in words.
#include "dumpfile/dump_parts.h"

#include <cstdio>
#include <string_view>

namespace {

// Two digits and the closing zero need three of the four chars, for any byte value.
std::string hex(std::uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof(text), "%02X", byte);
    return text;
}

// Zero takes the plural form, as in "0 bytes".
std::string plural(std::uint64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The makers a K1 owner is likely to meet in the same files.
std::string_view maker_name(std::uint8_t maker) {
    switch (maker) {
        case kawai_maker:
            return "Kawai";
        case 0x41:
            return "Roland";
        case 0x42:
            return "Korg";
        case 0x43:
            return "Yamaha";
        case 0x44:
            return "Casio";
        case 0x7E:
            return "universal, not real-time";
        case 0x7F:
            return "universal, real-time";
        default:
            return {};
    }
}

std::string_view fault_text(MidiFault fault) {
    switch (fault) {
        case MidiFault::head_cut:
            return "the file ends inside its MThd chunk";
        case MidiFault::head_too_short:
            return "its MThd chunk is shorter than six bytes";
        case MidiFault::chunk_head_cut:
            return "the file ends inside the head of a chunk";
        case MidiFault::chunk_past_end:
            return "the length of a chunk runs past the end of the file";
        case MidiFault::bad_number:
            return "a variable-length number runs over four bytes";
        case MidiFault::bad_status:
            return "an event has no valid status byte";
        case MidiFault::event_past_track:
            return "an event runs past the end of its track";
        case MidiFault::sysex_after_end:
            return "a system-exclusive event follows the end of its track";
        case MidiFault::none:
            break;
    }
    return "it is damaged";
}

}  // namespace

std::string grouped_number(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: 1234567 has six
        // left at index 1 and three at index 4, giving "1,234,567". The test for index 0 keeps
        // 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string hex_byte(int byte) {
    char text[8];
    std::snprintf(text, sizeof(text), "0x%02X", byte);
    return text;
}

// The word sets are static, so the returned reference stays valid after the call and callers need
// not copy it. NoRecord and any unlisted kind share the last set.
const RecordKindWords& record_kind_words(RecordKind kind) {
    static const RecordKindWords one_single{"one single", "one single", "one single"};
    static const RecordKindWords one_multi{"one multi", "one multi", "one multi"};
    static const RecordKindWords single_bank{"a bank of 32 singles", "bank of 32 singles",
                                             "32 singles"};
    static const RecordKindWords multi_bank{"a bank of 32 multis", "bank of 32 multis",
                                            "32 multis"};
    static const RecordKindWords none{"a record", "no record", "no record"};
    switch (kind) {
        case RecordKind::OneSingle:
            return one_single;
        case RecordKind::OneMulti:
            return one_multi;
        case RecordKind::SingleBank:
            return single_bank;
        case RecordKind::MultiBank:
            return multi_bank;
        case RecordKind::NoRecord:
            break;
    }
    return none;
}

std::string message_text(const SkippedPart& part) {
    const bool many = part.count > 1;
    const std::string message = many ? "system-exclusive messages" : "a system-exclusive message";
    if (part.head_length <= head_maker || part.head[head_maker] == sysex_end)
        return many ? "empty or cut system-exclusive messages"
                    : "an empty or cut system-exclusive message";
    const std::uint8_t maker = part.head[head_maker];
    if (maker >= 0x80)
        return many ? "system-exclusive messages without a maker byte"
                    : "a system-exclusive message without a maker byte";
    if (maker == kawai_maker) {
        const std::string kawai = many ? "Kawai messages" : "a Kawai message";
        if (part.head_length <= head_machine) return kawai;
        if (part.head[head_group] != synth_group || part.head[head_machine] != k1_machine)
            return kawai + " for another instrument (group " + hex(part.head[head_group]) +
                   ", machine " + hex(part.head[head_machine]) + ")";
        return (many ? "K1 messages that are not dumps" : "a K1 message that is not a dump") +
               std::string(" (function ") + hex(part.head[head_function]) + ")";
    }
    // Maker 00 is followed by two more bytes of the maker's number.
    std::string id = hex(maker);
    if (maker == 0x00)
        for (int i = head_maker + 1; i < head_maker + 3 && i < part.head_length; ++i)
            id.append(" ").append(hex(part.head[i]));
    std::string text = message + " of maker " + id;
    const std::string_view name = maker_name(maker);
    if (!name.empty()) text.append(" (").append(name).append(")");
    return text;
}

// Builds the full line for one part. What the length counts depends on the kind: skipped bytes for
// most, dropped real-time bytes inside a record for real_time, and for midi_damage it isn't shown.
std::string part_text(const SkippedPart& part) {
    switch (part.kind) {
        case PartKind::junk:
            return "skipped " + plural(part.length, "byte", "bytes") +
                   " outside any system-exclusive message";
        case PartKind::message:
            return "skipped " + plural(part.length, "byte", "bytes") + ": " + message_text(part);
        case PartKind::cut_record: {
            std::string text = "record " + std::to_string(part.record) + " is cut short: ";
            // Without a known kind there is no data size to compare with, so the byte counts are
            // left out: for record 3 and 5 bytes the line is "record 3 is cut short: its head is
            // not complete; skipped 5 bytes".
            if (part.record_kind == RecordKind::NoRecord)
                text += "its head is not complete";
            else
                text += std::string(record_kind_words(part.record_kind).phrase) + " with " +
                        std::to_string(part.data_bytes) + " of its " +
                        std::to_string(part.data_size) + " data bytes";
            return text + "; skipped " + plural(part.length, "byte", "bytes");
        }
        case PartKind::real_time:
            return "dropped " + plural(part.length, "real-time byte", "real-time bytes") +
                   " inside record " + std::to_string(part.record);
        case PartKind::midi_damage:
            return "the MIDI file is damaged: " + std::string(fault_text(part.fault)) +
                   "; nothing after this is read";
    }
    return {};
}
