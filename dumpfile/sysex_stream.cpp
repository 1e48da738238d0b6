// The K1 dump records of a system-exclusive stream, byte by byte. See
// sysex_stream.h for what is taken and what is skipped.
#include "dumpfile/sysex_stream.h"

#include <algorithm>
#include <cstring>

namespace {

// Whether `byte` at place `at` of a head still fits a K1 dump; the bytes
// other than the maker, the function, the group and the machine are free.
bool fits_dump_head(int at, std::uint8_t byte) {
    switch (at) {
        case head_maker:
            return byte == kawai_maker;
        case head_function:
            return byte == function_one_patch || byte == function_block;
        case head_group:
            return byte == synth_group;
        case head_machine:
            return byte == k1_machine;
        default:
            return true;
    }
}

// The kind and the data size that a whole head gives. The patch number
// counts as a signed byte: 0x80 to 0xFF are singles.
void kind_by_head(SysexScanner& s) {
    const auto number = static_cast<std::int8_t>(s.head[head_number]);
    if (s.head[head_function] == function_one_patch) {
        s.kind = number >= first_multi_number ? RecordKind::OneMulti : RecordKind::OneSingle;
        s.data_size = number >= first_multi_number ? multi_size : single_size;
    } else {
        s.kind =
            s.head[head_number] == multis_block ? RecordKind::MultiBank : RecordKind::SingleBank;
        s.data_size =
            s.kind == RecordKind::MultiBank ? multi_size * slot_count : single_size * slot_count;
    }
}

// Collects the events of one call.
struct Events {
    ScanEvent* out;
    int count = 0;
    void skipped(const SkippedPart& part) {
        out[count] = ScanEvent{};
        out[count].kind = ScanEvent::Kind::skipped;
        out[count].part = part;
        ++count;
    }
    void record(const ScannedRecord& record) {
        out[count] = ScanEvent{};
        out[count].kind = ScanEvent::Kind::record;
        out[count].record = record;
        ++count;
    }
};

bool joins(const SkippedPart& held, const SkippedPart& next) {
    if (held.kind != next.kind) return false;
    if (held.kind == PartKind::junk) return true;
    if (held.kind != PartKind::message) return false;
    // The held part may already count several messages, which its text
    // says in the plural: compare the two as one message each.
    SkippedPart one = held;
    one.count = 1;
    return message_text(one) == message_text(next);
}

// A junk run or a message passed over: held back to be joined by the next
// part of its kind, or let go when the next part is of another kind.
void pass(SysexScanner& s, Events& events, const SkippedPart& part) {
    if (s.holding && joins(s.held, part)) {
        s.held.length += part.length;
        s.held.count += part.count;
        return;
    }
    if (s.holding) events.skipped(s.held);
    s.held = part;
    s.holding = true;
}

void let_go_held(SysexScanner& s, Events& events) {
    if (s.holding) events.skipped(s.held);
    s.holding = false;
}

void start_junk(SysexScanner& s, std::uint64_t offset) {
    s.passing = SkippedPart{};
    s.passing.kind = PartKind::junk;
    s.passing.offset = offset;
    s.passing.length = 0;
}

void start_message(SysexScanner& s, std::uint64_t offset) {
    s.head = RecordHeader{};
    s.head[0] = sysex_start;
    s.head_length = 1;
    s.head_offset = offset;
    s.message_bytes = 1;
    s.is_dump = false;
    s.number = 0;
    s.real_time = SkippedPart{};
    s.real_time.kind = PartKind::real_time;
    s.real_time.length = 0;
    s.state = SysexScanner::State::head;
}

// The message begun at head_offset is not a K1 dump: from here on it is
// passed over as a message part, its head bytes kept for its description.
void become_message(SysexScanner& s) {
    s.passing = SkippedPart{};
    s.passing.kind = PartKind::message;
    s.passing.offset = s.head_offset;
    s.passing.length = s.message_bytes;
    s.passing.head = s.head;
    s.passing.head_length = s.head_length;
    s.state = SysexScanner::State::message;
}

void let_go_real_time(SysexScanner& s, Events& events) {
    if (s.real_time.length > 0) events.skipped(s.real_time);
}

// The dump begun at head_offset ends before its data is complete.
void cut_short(SysexScanner& s, Events& events) {
    SkippedPart cut;
    cut.kind = PartKind::cut_record;
    cut.offset = s.head_offset;
    cut.length = s.message_bytes;
    cut.record = s.number;
    cut.record_kind = s.state == SysexScanner::State::data ? s.kind : RecordKind::NoRecord;
    cut.data_bytes = s.state == SysexScanner::State::data ? s.data_length : 0;
    cut.data_size = s.state == SysexScanner::State::data ? s.data_size : 0;
    events.skipped(cut);
    let_go_real_time(s, events);
}

void whole(SysexScanner& s, Events& events, Closing closing, std::uint8_t closing_byte) {
    let_go_real_time(s, events);
    ScannedRecord r;
    r.kind = s.kind;
    r.number = s.number;
    r.offset = s.head_offset;
    r.end = s.last_offset + 1;
    r.head = s.head;
    r.closing = closing;
    r.closing_byte = closing_byte;
    r.data_size = s.data_size;
    events.record(r);
}

void drop_real_time(SysexScanner& s, std::uint64_t offset) {
    if (s.real_time.length == 0) s.real_time.offset = offset;
    ++s.real_time.length;
    s.real_time.record = s.number;
}

// A byte of a message passed over, already counted in its length: kept while
// its head is short; F7 ends the message.
void feed_message(SysexScanner& s, Events& events, std::uint8_t byte, std::uint64_t offset) {
    if (s.passing.head_length < header_size) s.passing.head[s.passing.head_length++] = byte;
    if (byte == sysex_end) {
        pass(s, events, s.passing);
        start_junk(s, offset + 1);
        s.state = SysexScanner::State::outside;
    }
}

void feed_head(SysexScanner& s, Events& events, std::uint8_t byte, std::uint64_t offset) {
    if (!fits_dump_head(s.head_length, byte)) {
        become_message(s);
        feed_message(s, events, byte, offset);
        return;
    }
    s.head[s.head_length++] = byte;
    if (s.head_length == head_machine + 1) {
        // A K1 dump, whole or cut: it takes the next number.
        s.is_dump = true;
        s.number = ++s.records;
        s.real_time.record = s.number;
        let_go_held(s, events);
    }
    if (s.head_length == header_size) {
        kind_by_head(s);
        s.data_length = 0;
        s.data_runs.clear();
        s.state = SysexScanner::State::data;
    }
}

// Ends whatever is in progress when a new F0 or the end of the data comes: a
// junk run or a message is passed over, a dump's head or data is cut short,
// a record whose closing byte is due is whole without it.
void end_in_progress(SysexScanner& s, Events& events) {
    using State = SysexScanner::State;
    switch (s.state) {
        case State::outside:
            if (s.passing.length > 0) pass(s, events, s.passing);
            break;
        case State::message:
            pass(s, events, s.passing);
            break;
        case State::head:
            if (s.is_dump) {
                cut_short(s, events);
            } else {
                become_message(s);
                pass(s, events, s.passing);
            }
            break;
        case State::data:
            cut_short(s, events);
            break;
        case State::closing:
            whole(s, events, Closing::missing, 0);
            break;
    }
}

// A byte that the data of a record takes as it is: any but F0 and the
// real-time bytes.
bool plain_data(std::uint8_t byte) {
    return byte != sysex_start && !is_real_time(byte);
}

// How many of the first `count` bytes are plain data, thirty-two and then
// eight at a time while none of them has its top bit set.
std::size_t plain_data_run(const std::uint8_t* bytes, std::size_t count) {
    constexpr std::uint64_t top_bits = 0x8080808080808080u;
    std::size_t n = 0;
    for (; count - n >= 4 * sizeof(std::uint64_t); n += 4 * sizeof(std::uint64_t)) {
        std::uint64_t words[4];
        std::memcpy(words, bytes + n, sizeof words);
        if (((words[0] | words[1] | words[2] | words[3]) & top_bits) != 0) break;
    }
    while (n < count) {
        if (count - n >= sizeof(std::uint64_t)) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + n, sizeof(word));
            if ((word & top_bits) == 0) {
                n += sizeof(word);
                continue;
            }
        }
        if (!plain_data(bytes[n])) break;
        ++n;
    }
    return n;
}

}  // namespace

std::size_t sysex_scanner_take_run(SysexScanner& s, const std::uint8_t* bytes, std::size_t count,
                                   std::uint64_t offset) {
    using State = SysexScanner::State;
    std::size_t n = 0;
    switch (s.state) {
        case State::outside: {
            const void* start = std::memchr(bytes, sysex_start, count);
            n = start == nullptr
                    ? count
                    : static_cast<std::size_t>(static_cast<const std::uint8_t*>(start) - bytes);
            if (n == 0) return 0;
            if (s.passing.length == 0) start_junk(s, offset);
            s.passing.length += n;
            break;
        }
        case State::message:
            // The head bytes that its description keeps go one by one.
            if (s.passing.head_length < header_size) return 0;
            while (n < count && bytes[n] != sysex_start && bytes[n] != sysex_end) ++n;
            if (n == 0) return 0;
            s.passing.length += n;
            break;
        case State::data:
            n = plain_data_run(bytes, std::min(count, s.data_size - s.data_length));
            if (n == 0) return 0;
            if (s.data_length == 0 || offset != s.next_data_offset)
                s.data_runs.push_back({s.data_length, offset});
            s.next_data_offset = offset + n;
            std::memcpy(s.data.data() + s.data_length, bytes, n);
            s.data_length += n;
            s.message_bytes += n;
            if (s.data_length == s.data_size) s.state = State::closing;
            break;
        case State::head:
        case State::closing:
            return 0;
    }
    s.last_offset = offset + n - 1;
    return n;
}

int sysex_scanner_feed(SysexScanner& s, std::uint8_t byte, std::uint64_t offset,
                       ScanEvent out[most_scan_events]) {
    Events events{out};
    using State = SysexScanner::State;

    if (byte == sysex_start) {
        // A new message begins, whatever was in progress.
        end_in_progress(s, events);
        s.last_offset = offset;
        start_message(s, offset);
        return events.count;
    }

    s.last_offset = offset;
    if (s.state != State::outside && s.state != State::message) {
        ++s.message_bytes;
        // Inside what may be a K1 dump, real-time bytes are dropped.
        if (is_real_time(byte)) {
            drop_real_time(s, offset);
            return events.count;
        }
    }
    switch (s.state) {
        case State::outside:
            if (s.passing.length == 0) start_junk(s, offset);
            ++s.passing.length;
            break;
        case State::message:
            ++s.passing.length;
            feed_message(s, events, byte, offset);
            break;
        case State::head:
            feed_head(s, events, byte, offset);
            break;
        case State::data:
            if (s.data_length == 0 || offset != s.next_data_offset)
                s.data_runs.push_back({s.data_length, offset});
            s.next_data_offset = offset + 1;
            s.data[s.data_length++] = byte;
            if (s.data_length == s.data_size) s.state = State::closing;
            break;
        case State::closing:
            whole(s, events, byte == sysex_end ? Closing::end : Closing::other, byte);
            start_junk(s, offset + 1);
            s.state = State::outside;
            break;
    }
    return events.count;
}

int sysex_scanner_finish(SysexScanner& s, std::uint64_t end, ScanEvent out[most_scan_events]) {
    Events events{out};
    using State = SysexScanner::State;
    end_in_progress(s, events);
    let_go_held(s, events);
    start_junk(s, end);
    s.state = State::outside;
    return events.count;
}

std::uint64_t sysex_data_offset(const SysexScanner& s, std::size_t index) {
    // The last run that begins at or before the byte: the runs stand in the
    // order of their first bytes, and a record read in small pieces (the
    // frames of a MIDI file) has thousands of them.
    const auto after = std::upper_bound(
        s.data_runs.begin(), s.data_runs.end(), index,
        [](std::size_t i, const SysexScanner::DataRun& run) { return i < run.index; });
    if (after == s.data_runs.begin()) return 0;
    const SysexScanner::DataRun& run = *(after - 1);
    return run.offset + (index - run.index);
}

std::size_t sysex_scanner_wanted(const SysexScanner& s) {
    using State = SysexScanner::State;
    switch (s.state) {
        case State::head:
            return static_cast<std::size_t>(header_size - s.head_length) + multi_size + 1;
        case State::data:
            return s.data_size - s.data_length + 1;
        case State::closing:
            return 1;
        case State::outside:
        case State::message:
            break;
    }
    return smallest_record;
}
