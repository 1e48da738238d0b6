// The record walk: the file's bytes read from the dump stream in pieces no
// larger than the next record needs, through the MIDI file decoder when the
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

// Reads the next piece of the file; false at its end. The first piece is
// small enough for any record and tells a MIDI file by its tag.
bool read_piece(RecordWalk& walk, Stream* stream) {
    walk.buffer_offset += walk.buffered;
    walk.buffered = 0;
    walk.taken = 0;
    std::size_t wanted = walk.buffer.size();
    if (!walk.started)
        wanted = smallest_record;
    else if (!walk.midi_file)
        wanted = std::min(wanted, sysex_scanner_wanted(walk.scanner));
    walk.buffered = stream_read(stream, walk.buffer.data(), 1, wanted);
    if (!walk.started) {
        walk.started = true;
        walk.midi_file = is_midi_file(walk.buffer.data(), walk.buffered);
    }
    return walk.buffered > 0;
}

// The next whole record into `keep`; none is kept with a null one.
RecordKind walk_on(RecordWalk& walk, Stream* stream, PatchStore* keep) {
    if (stream == nullptr) return RecordKind::NoRecord;
    if (walk.ended) {
        tell_damage(walk);
        walk.records = walk.scanner.records;
        return RecordKind::NoRecord;
    }
    ScanEvent events[most_scan_events];
    for (;;) {
        if (walk.taken == walk.buffered && !read_piece(walk, stream)) {
            MidiOutput damage;
            if (walk.midi_file) damage = midi_file_finish(walk.midi);
            return finish(walk, walk.buffer_offset, damage, keep) ? walk.record.kind
                                                                  : RecordKind::NoRecord;
        }
        while (walk.taken < walk.buffered) {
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
    }
}

}  // namespace

RecordKind next_record(RecordWalk& walk, Stream* dump_stream, PatchStore& store) {
    return walk_on(walk, dump_stream, &store);
}

WalkEnd walk_records(RecordWalk& walk, Stream* dump_stream, PatchStore& store,
                     const std::function<bool(RecordKind kind)>& each) {
    for (;;) {
        const RecordKind kind = next_record(walk, dump_stream, store);
        if (kind == RecordKind::NoRecord || !each(kind)) break;
    }
    if (walk.read == 0) return WalkEnd::no_record;
    return walk.incomplete ? WalkEnd::partly_read : WalkEnd::all_read;
}

int count_file_records(const char* path) {
    Stream* stream = stream_open_read(path);
    if (stream == nullptr) return -1;
    RecordWalk walk;
    while (walk_on(walk, stream, nullptr) != RecordKind::NoRecord) {
    }
    stream_close(stream);
    return walk.records;
}
