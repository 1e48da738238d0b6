/*
 * Builds and judges the K1's messages without touching a port; the only state between calls is the
 * SysexGatherer that the caller keeps. Incoming bytes go through sysex_gather, which cuts them
 * into messages, and these go to k1_check_reply or k1_write_answer, which sort them into foreign
 * ones to ignore and answers to act on. The sizes, names and checks of a request all rest on the
 * same reading of its number: a block selector when `block` is set, a patch number otherwise.
 */
#include "midi/k1_messages.h"

#include <cstdio>
#include <memory>

#include "dumpfile/dump_parts.h"
#include "dumpfile/layout.h"
#include "dumpfile/patch_store.h"
#include "dumpfile/sysex_stream.h"

namespace {

// Every K1 message begins as a dump's head does: F0 40 0n FF 00 03.
// The answers to a dump: F0 40 0n 4x 00 03 F7.
constexpr std::uint8_t first_write_answer = 0x40;
// The exact length of an answer, F0 and F7 included.
constexpr std::size_t write_answer_size = 7;

// The length test comes first because the head bytes are read by index. Channel and function are
// left to the callers.
bool is_k1_message(std::span<const std::uint8_t> m) {
    return m.size() >= 6 && m[0] == sysex_start && m[1] == k1_maker &&
           m[head_group] == synth_group && m[head_machine] == k1_machine;
}

// Has no upper bound: numbers above 95 pass as multis too.
bool multi_number(int number) {
    return number >= k1_first_multi;
}

// The data of one patch in a reply, and its patch number.
template <typename Record>
bool patch_right(std::span<const std::uint8_t> data, Record& r) {
    // `data` must hold at least the record's size; the caller cuts it to exactly that.
    std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(r.size()), r.begin());
    return checksum_right(r);
}

// Whether the program's own reader takes the message as one whole record
// that ends with F7 and nothing else: what a file of replies is read as.
bool read_as_one_record(std::span<const std::uint8_t> m) {
    const auto scanner = std::make_unique<SysexScanner>();
    ScanEvent events[most_scan_events];
    int records = 0;
    bool other = false;
    // One byte can give several events. A single event other than a record closed by F7 spoils the
    // result, even beside a good record.
    auto take = [&](int count) {
        for (int i = 0; i < count; ++i) {
            if (events[i].kind == ScanEvent::Kind::record &&
                events[i].record.closing == Closing::end)
                ++records;
            else
                other = true;
        }
    };
    for (std::size_t i = 0; i < m.size(); ++i) take(sysex_scanner_feed(*scanner, m[i], i, events));
    // The end of the input can bring events of its own, so they are counted before the verdict.
    take(sysex_scanner_finish(*scanner, m.size(), events));
    return records == 1 && !other;
}

}  // namespace

// The channel is cut to its low four bits, but memory and number go out as given and must stay
// below 128, as larger values are status bytes in MIDI.
std::array<std::uint8_t, 9> k1_request_bytes(const K1Request& request) {
    return {sysex_start,
            k1_maker,
            static_cast<std::uint8_t>(request.channel & 0x0F),
            request.block ? k1_function_block_request : k1_function_patch_request,
            synth_group,
            k1_machine,
            request.memory,
            request.number,
            sysex_end};
}

std::size_t k1_reply_size(const K1Request& request) {
    const bool multis =
        request.block ? request.number == k1_block_multis : multi_number(request.number);
    const int patch = multis ? multi_size : single_size;
    // Head, patches and the closing F7: a block of multis is 8 + 32 * 76 + 1 = 2441.
    return header_size + (request.block ? slot_count : 1) * patch + 1;
}

// Expects 0 to 95 and does not check it. Number 42 is slot 10 of the second group: 10 / 8 gives B
// and 10 % 8 gives 3, so "iB-3"; 74 is multi slot 10, "B-3".
std::string k1_patch_name(int number) {
    if (multi_number(number)) {
        const int slot = number - k1_first_multi;
        return std::string(1, static_cast<char>('A' + slot / 8)) + "-" +
               static_cast<char>('1' + slot % 8);
    }
    const int slot = number % slot_count;
    return std::string(number < slot_count ? "I" : "i") + static_cast<char>('A' + slot / 8) + "-" +
           static_cast<char>('1' + slot % 8);
}

// Slot 10 is patch 42 in the lower singles and 74 in the multis. Any other selector counts as the
// upper singles.
int k1_patch_of_slot(std::uint8_t block, int slot) {
    if (block == k1_block_multis) return k1_first_multi + slot;
    return (block == k1_block_singles_lower ? slot_count : 0) + slot;
}

std::string k1_request_name(const K1Request& request) {
    std::string name = request.memory == k1_memory_card ? "card " : "internal ";
    if (!request.block)
        return name + (multi_number(request.number) ? "multi " : "single ") +
               k1_patch_name(request.number);
    // A block is named by its first and last patch: selector 20 hex starts at 32 and gives "iA-1
    // to iD-8".
    const int first = k1_patch_of_slot(request.number, 0);
    name += request.number == k1_block_multis ? "multis " : "singles ";
    return name + k1_patch_name(first) + " to " + k1_patch_name(first + slot_count - 1);
}

ReplyCheck k1_check_reply(const K1Request& request, std::span<const std::uint8_t> m) {
    // The empty result is not_for_us, which makes the caller go on waiting.
    if (!is_k1_message(m) || m.size() < header_size) return {};
    // The request's channel is compared unmasked, so one above 15 would match nothing.
    if ((m[head_channel] & 0x0F) != request.channel || (m[head_channel] & 0xF0) != 0) return {};
    const std::uint8_t function = m[head_function];
    const std::uint8_t wanted = request.block ? k1_function_block_dump : k1_function_patch_dump;
    // An echo of the request carries function 00 or 01 and is ignored here.
    if (function != k1_function_patch_dump && function != k1_function_block_dump) return {};
    // A dump on the right channel but of another place is bad, not foreign, so the caller can ask
    // again without waiting out its time.
    if (function != wanted || m[head_memory] != request.memory ||
        m[head_number] != request.number) {
        return {ReplyVerdict::bad,
                "the reply is of another place (" + hex_bytes(m.subspan(0, header_size)) + ")"};
    }
    const std::size_t want = k1_reply_size(request);
    if (m.size() != want || m.back() != sysex_end) {
        // Both short and without F7 is what sysex_gather hands over when another status byte
        // breaks a message off. A short message that does end with F7 gets the plain count below.
        if (m.size() < want && m.back() != sysex_end)
            return {ReplyVerdict::bad, "cut short after " + std::to_string(m.size()) + " of " +
                                           std::to_string(want) + " bytes"};
        if (m.size() != want)
            return {ReplyVerdict::bad,
                    std::to_string(m.size()) + " bytes instead of " + std::to_string(want)};
        return {ReplyVerdict::bad, "it ends with " + hex_byte(m.back()) + " instead of F7"};
    }
    const bool multis =
        request.block ? request.number == k1_block_multis : multi_number(request.number);
    const std::size_t patch = multis ? multi_size : single_size;
    const int patches = request.block ? slot_count : 1;
    std::string wrong;
    for (int i = 0; i < patches; ++i) {
        // Within bounds because the exact length was checked above. In a block of singles the
        // third patch starts at 8 + 2 * 88 = 184.
        const auto data = m.subspan(header_size + i * patch, patch);
        // sysex_gather already ends a message at such a byte; this covers messages that reach the
        // check by another way.
        for (std::uint8_t byte : data)
            if (byte > 0x7F)
                return {ReplyVerdict::bad, "a data byte above 127 (" + hex_byte(byte) + ")"};
        bool right;
        if (multis) {
            MultiRecord r{};
            right = patch_right(data, r);
        } else {
            SingleRecord r{};
            right = patch_right(data, r);
        }
        // The loop goes on after a wrong checksum, so the reason names every damaged patch of a
        // block.
        if (!right) {
            const int number = request.block ? k1_patch_of_slot(request.number, i) : request.number;
            wrong += (wrong.empty() ? "" : " ") + k1_patch_name(number);
        }
    }
    if (!wrong.empty()) return {ReplyVerdict::bad, "checksum wrong: " + wrong};
    // What was checked here, the reader must see the same way.
    if (!read_as_one_record(m)) return {ReplyVerdict::bad, "not read as one K1 dump"};
    return {ReplyVerdict::good, {}};
}

WriteAnswer k1_write_answer(std::span<const std::uint8_t> m, std::uint8_t channel) {
    // The whole channel byte is compared, so `channel` must be 0 to 15.
    if (!is_k1_message(m) || m[head_channel] != channel) return WriteAnswer::not_for_us;
    const std::uint8_t function = m[head_function];
    // An echo of the dump has function 20 or 21 and is passed over here.
    if ((function & 0xF0) != first_write_answer) return WriteAnswer::not_for_us;
    // With the right head and function but a wrong length or ending it is still an answer: `other`
    // ends the caller's wait.
    if (m.size() != write_answer_size || m.back() != sysex_end) return WriteAnswer::other;
    switch (function) {
        case 0x40:
            return WriteAnswer::complete;
        case 0x41:
            return WriteAnswer::error;
        case 0x42:
            return WriteAnswer::protect_on;
        case 0x43:
            return WriteAnswer::no_card;
        default:
            return WriteAnswer::other;
    }
}

MidiBytes k1_dump_for(std::span<const std::uint8_t> record, std::uint8_t channel,
                      std::uint8_t memory) {
    MidiBytes out(record.begin(), record.end());
    // A record too short to hold these bytes is returned unchanged. The checksums cover the patch
    // data and not the head, so they stay right after this change.
    if (out.size() > head_memory) {
        out[head_channel] = channel & 0x0F;
        out[head_memory] = memory;
    }
    return out;
}

// `data` is copied as it is and must already hold its checksum; none is worked out here.
MidiBytes k1_patch_dump(std::uint8_t channel, std::uint8_t memory, int number,
                        std::span<const std::uint8_t> data) {
    MidiBytes out(header_size + data.size() + 1);
    out[0] = sysex_start;
    out[1] = k1_maker;
    out[head_channel] = channel & 0x0F;
    out[head_function] = k1_function_patch_dump;
    out[head_group] = synth_group;
    out[head_machine] = k1_machine;
    out[head_memory] = memory;
    out[head_number] = static_cast<std::uint8_t>(number);
    std::copy(data.begin(), data.end(), out.begin() + header_size);
    out.back() = sysex_end;
    return out;
}

// The gatherer carries an unfinished message over to the next call, so a message may be split
// anywhere between reads. `done` is added to, not cleared.
void sysex_gather(SysexGatherer& g, std::span<const std::uint8_t> bytes,
                  std::vector<MidiBytes>& done) {
    for (std::uint8_t byte : bytes) {
        // Tested before anything else, because MIDI allows real-time bytes even in the middle of a
        // message.
        if (is_real_time(byte)) continue;
        if (byte == sysex_start) {
            if (g.inside) done.push_back(std::move(g.message));
            g.message = {byte};
            g.inside = true;
            continue;
        }
        // Drops stray data as well as an F7 that closes nothing.
        if (!g.inside) continue;
        if (byte == sysex_end) {
            g.message.push_back(byte);
            done.push_back(std::move(g.message));
            // A vector that was moved from has no certain content; clearing makes it surely empty.
            g.message.clear();
            g.inside = false;
        } else if (byte > 0x7F) {
            // Another status byte: the message ends here unfinished.
            done.push_back(std::move(g.message));
            // The status byte itself is not kept, and what follows it is dropped until the next
            // F0.
            g.message.clear();
            g.inside = false;
        } else {
            g.message.push_back(byte);
        }
    }
}

std::string hex_bytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Room for two digits and the closing zero.
    char one[4];
    for (std::uint8_t byte : bytes) {
        std::snprintf(one, sizeof(one), "%02X", byte);
        if (!text.empty()) text += ' ';
        text += one;
    }
    return text;
}

std::string byte_count_text(std::size_t count) {
    const std::string digits = std::to_string(count);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: in "2825" before the 8, with
        // three left.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
