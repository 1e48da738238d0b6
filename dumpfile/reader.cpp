// The record walk: the file's bytes, held in memory or read from the dump
// stream a block at a time as they come, through the MIDI file decoder when the
// file is a Standard MIDI File, into the system-exclusive scanner, whose
// whole records are copied into the patch store.
#include "dumpfile/reader.h"

#include <algorithm>
#include <cstring>

#include "platform/stream.h"

// The slots of a kind lie back to back, so a bank is copied in one go.
static_assert(sizeof(PatchStore::multis) == slot_count * multi_size);
static_assert(sizeof(PatchStore::singles) == slot_count * single_size);

namespace {

void store_record(PatchStore& store, const ScannedRecord& record, const std::uint8_t* data) {
    store.header = record.head;
    std::uint8_t* slots =
        is_multi_kind(record.kind) ? store.multis[0].data() : store.singles[0].data();
    std::memcpy(slots, data, record.data_size);
}

void skipped(RecordWalk& walk, const SkippedPart& part) {
    walk.incomplete = true;
    if (walk.on_skipped) walk.on_skipped(part);
}

// Hands on the scanner's events; true when one of them is a whole record.
bool take_events(RecordWalk& walk, const ScanEvent* events, int count, PatchStore* keep) {
    bool whole = false;
    for (int i = 0; i < count; ++i) {
        if (events[i].kind == ScanEvent::Kind::skipped) {
            skipped(walk, events[i].part);
            continue;
        }
        walk.record = events[i].record;
        walk.records = walk.record.number;
        ++walk.read;
        if (keep != nullptr) store_record(*keep, walk.record, walk.scanner.data.data());
        whole = true;
    }
    return whole;
}

void tell_damage(RecordWalk& walk) {
    if (!walk.damaged) return;
    walk.damaged = false;
    skipped(walk, walk.damage);
}

// The end of the file, or of what a damaged MIDI file lets be read.
bool finish(RecordWalk& walk, std::uint64_t end, const MidiOutput& damage, PatchStore* keep) {
    walk.ended = true;
    ScanEvent events[most_scan_events];
    const int count = sysex_scanner_finish(walk.scanner, end, events);
    const bool whole = take_events(walk, events, count, keep);
    if (damage.kind == MidiOutput::Kind::damage) {
        walk.damage = SkippedPart{};
        walk.damage.kind = PartKind::midi_damage;
        walk.damage.offset = damage.offset;
        walk.damage.length = 0;
        walk.damage.fault = damage.fault;
        walk.damaged = true;
        // Told after the record that the end gives, which comes before it.
        if (!whole) tell_damage(walk);
    }
    if (!whole) walk.records = walk.scanner.records;
    return whole;
}

// Tells on_progress how far the walk has gone; false when it is to stop,
// and the walk then stands stopped.
bool going_on(RecordWalk& walk, WalkProgress::Stage stage, std::uint64_t done) {
    if (!walk.on_progress) return true;
    WalkProgress progress;
    progress.stage = stage;
    progress.done = done;
    progress.size = walk.size;
    if (walk.on_progress(progress)) return true;
    walk.stopped = true;
    walk.ended = true;
    walk.records = walk.scanner.records;
    return false;
}

// Reads the next piece of the file: a block of the stream, as much of it as
// is ready; false at its end. A file held in memory was its own first piece,
// and what it may have grown by since is read on from the stream. The first
// piece tells a MIDI file by its tag, however few bytes a pipe gives at once.
bool read_piece(RecordWalk& walk, Stream* stream) {
    walk.buffer_offset += walk.buffered;
    walk.buffered = 0;
    walk.taken = 0;
    if (stream == nullptr) return false;  // a walk of the bytes held alone
    if (walk.in_memory) {
        walk.in_memory = false;
        std::vector<std::uint8_t>().swap(walk.buffer);
    }
    walk.buffer.resize(read_block_size);
    std::size_t got = stream_read_some(stream, walk.buffer.data(), walk.buffer.size());
    if (!walk.started) {
        if (!stream_regular_size(stream, &walk.size)) walk.size = 0;
        while (got > 0 && got < midi_file_tag_size) {
            const std::size_t more =
                stream_read_some(stream, walk.buffer.data() + got, walk.buffer.size() - got);
            if (more == 0) break;
            got += more;
        }
        walk.started = true;
        walk.midi_file = is_midi_file(walk.buffer.data(), got);
    }
    walk.buffered = got;
    return got > 0;
}

// The next whole record into `keep`; none is kept with a null one. Reads
// from `stream` once the bytes held run out; with a null one the walk ends
// there.
RecordKind walk_on(RecordWalk& walk, Stream* stream, PatchStore* keep) {
    if (walk.ended) {
        tell_damage(walk);
        if (!walk.stopped) walk.records = walk.scanner.records;
        return RecordKind::NoRecord;
    }
    ScanEvent events[most_scan_events];
    for (;;) {
        if (walk.taken == walk.buffered && !read_piece(walk, stream)) {
            if (stream_given_up(stream)) {
                // The user gave the read up while it waited.
                walk.stopped = true;
                walk.ended = true;
                walk.records = walk.scanner.records;
                return RecordKind::NoRecord;
            }
            MidiOutput damage;
            if (walk.midi_file) damage = midi_file_finish(walk.midi);
            return finish(walk, walk.buffer_offset, damage, keep) ? walk.record.kind
                                                                  : RecordKind::NoRecord;
        }
        // A block at a time, with word of the progress after each.
        const std::size_t block_end = std::min(walk.buffered, walk.taken + read_block_size);
        while (walk.taken < block_end) {
            if (!walk.midi_file) {
                // The bytes that give no event at once, up to the next that may.
                walk.taken +=
                    sysex_scanner_take_run(walk.scanner, walk.buffer.data() + walk.taken,
                                           block_end - walk.taken, walk.buffer_offset + walk.taken);
                if (walk.taken == block_end) break;
            }
            std::uint8_t byte = walk.buffer[walk.taken];
            std::uint64_t offset = walk.buffer_offset + walk.taken;
            ++walk.taken;
            if (walk.midi_file) {
                const MidiOutput out = midi_file_feed(walk.midi, byte, offset);
                if (out.kind == MidiOutput::Kind::damage)
                    return finish(walk, offset, out, keep) ? walk.record.kind
                                                           : RecordKind::NoRecord;
                if (out.kind != MidiOutput::Kind::sysex_byte) continue;
                byte = out.byte;
                offset = out.offset;
            }
            const int count = sysex_scanner_feed(walk.scanner, byte, offset, events);
            if (take_events(walk, events, count, keep)) return walk.record.kind;
        }
        const WalkProgress::Stage stage =
            keep == nullptr ? WalkProgress::Stage::counting : WalkProgress::Stage::walking;
        if (!going_on(walk, stage, walk.buffer_offset + walk.taken)) return RecordKind::NoRecord;
    }
}

}  // namespace

RecordKind next_record(RecordWalk& walk, Stream* dump_stream, PatchStore& store) {
    if (dump_stream == nullptr && !walk.in_memory) return RecordKind::NoRecord;
    return walk_on(walk, dump_stream, &store);
}

WalkEnd walk_records(RecordWalk& walk, Stream* dump_stream, PatchStore& store,
                     const std::function<bool(RecordKind kind)>& each) {
    for (;;) {
        const RecordKind kind = next_record(walk, dump_stream, store);
        if (kind == RecordKind::NoRecord || !each(kind)) break;
    }
    if (walk.stopped) return WalkEnd::stopped;
    if (walk.read == 0) return WalkEnd::no_record;
    return walk.incomplete ? WalkEnd::partly_read : WalkEnd::all_read;
}

int walk_load(RecordWalk& walk, Stream* dump_stream) {
    std::uint64_t size = 0;
    if (walk.started || !stream_regular_size(dump_stream, &size)) return -1;
    walk.size = size;
    if (size > largest_file_in_memory) return -1;
    walk.buffer.resize(size);
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = stream_read_some(dump_stream, walk.buffer.data() + got,
                                               std::min<std::size_t>(read_block_size, size - got));
        if (n == 0) break;
        got += n;
        if (!going_on(walk, WalkProgress::Stage::loading, got)) return -1;
    }
    if (stream_given_up(dump_stream)) {
        walk.stopped = true;
        walk.ended = true;
        return -1;
    }
    walk.buffer.resize(got);
    walk.buffered = got;
    walk.in_memory = true;
    walk.started = true;
    walk.midi_file = is_midi_file(walk.buffer.data(), got);

    // Counted by a walk of its own over the same bytes, taking no record.
    RecordWalk counter;
    counter.on_progress = walk.on_progress;
    counter.size = walk.size;
    counter.buffer.swap(walk.buffer);
    counter.buffered = got;
    counter.in_memory = true;
    counter.started = true;
    counter.midi_file = walk.midi_file;
    while (walk_on(counter, nullptr, nullptr) != RecordKind::NoRecord) {
    }
    walk.buffer.swap(counter.buffer);
    if (counter.stopped) {
        walk.stopped = true;
        walk.ended = true;
        return -1;
    }
    return counter.records;
}

int count_file_records(const char* path) {
    Stream* stream = stream_open_read(path);
    if (stream == nullptr) return -1;
    RecordWalk walk;
    const int records = walk_load(walk, stream);
    stream_close(stream);
    return records;
}
