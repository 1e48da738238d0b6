// Reading a Standard MIDI File byte by byte for its system-exclusive
// messages; see midi_file.h.
#include "dumpfile/midi_file.h"

#include <cstring>

namespace {

using State = MidiFileDecoder::State;
using Riff = MidiFileDecoder::Riff;

constexpr int chunk_head_size = 8;  // four type bytes, four length bytes
// Four bytes of seven bits give at most 28 bits, so a number always fits the 32-bit `number`.
constexpr int largest_number_bytes = 4;
constexpr std::uint8_t meta_event = 0xFF;
constexpr std::uint8_t end_of_track_type = 0x2F;

MidiOutput nothing() {
    return {};
}

MidiOutput sysex_byte(std::uint8_t byte, std::uint64_t offset) {
    MidiOutput out;
    out.kind = MidiOutput::Kind::sysex_byte;
    out.byte = byte;
    out.offset = offset;
    return out;
}

// Moves the decoder to `failed`, where both the feed and the finish give nothing, so a file
// reports one damage at most.
MidiOutput fail(MidiFileDecoder& d, MidiFault fault, std::uint64_t offset) {
    d.state = State::failed;
    MidiOutput out;
    out.kind = MidiOutput::Kind::damage;
    out.offset = offset;
    out.fault = fault;
    return out;
}

// The length is stored high byte first: 00 00 01 02 is 258.
std::uint32_t chunk_length(const MidiFileDecoder& d) {
    return (std::uint32_t{d.chunk[4]} << 24) | (std::uint32_t{d.chunk[5]} << 16) |
           (std::uint32_t{d.chunk[6]} << 8) | std::uint32_t{d.chunk[7]};
}

// Channel messages C0 to DF (program change, channel pressure) have one
// data byte, the others two.
int data_bytes_of(std::uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// `offset` is where the number's first byte lies, which is the place a `bad_number` fault reports.
void start_number(MidiFileDecoder& d, std::uint64_t offset) {
    d.number = 0;
    d.number_bytes = 0;
    d.number_offset = offset;
}

// Takes a byte of a variable-length number: seven bits a byte, the high bit
// set on every byte but the last. True when the number is complete.
bool take_number_byte(MidiFileDecoder& d, std::uint8_t byte) {
    // For example 81 48: the first byte leaves 1 and asks for more, the second gives 1 * 128 + 72
    // = 200 and ends the number.
    d.number = (d.number << 7) | (byte & 0x7F);
    ++d.number_bytes;
    return (byte & 0x80) == 0;
}

// Delta with `number_bytes` at 0 means "between events". The feed relies on that pair to tell
// whether a track may end here.
void next_event(MidiFileDecoder& d) {
    d.state = State::delta;
    d.number_bytes = 0;
}

// The end-of-track event has been read. What follows it in the chunk is read
// on as events only to find a system-exclusive event there, which is damage;
// anything else there is passed over.
void end_track(MidiFileDecoder& d) {
    d.after_end = true;
    next_event(d);
}

// A whole chunk head: a track to read, or another chunk to pass over.
void start_chunk(MidiFileDecoder& d) {
    d.left = chunk_length(d);
    if (std::memcmp(d.chunk.data(), "MTrk", 4) == 0) {
        d.running = 0;
        d.sysex_open = false;
        d.after_end = false;
        next_event(d);
    } else {
        d.state = State::chunk_data;
    }
    if (d.left == 0) {
        d.state = State::chunk_head;
        d.chunk_bytes = 0;
    }
}

// The length of an F0, F7 or FF event has been read.
MidiOutput start_event_data(MidiFileDecoder& d) {
    if (d.number > d.left) return fail(d, MidiFault::event_past_track, d.event_offset);
    d.event_left = d.number;
    MidiOutput out = nothing();
    if (d.event == sysex_start) {
        out = sysex_byte(sysex_start, d.status_offset);
        d.sysex_open = true;
        d.state = State::sysex_data;
    } else if (d.event == sysex_end) {
        d.state = d.sysex_open ? State::sysex_data : State::escape_first;
    } else {
        d.state = State::skipped_data;
    }
    if (d.event_left == 0) {
        if (d.event == meta_event && d.end_of_track)
            end_track(d);
        else
            next_event(d);
    }
    return out;
}

// The status byte of an event, or under running status its first data byte.
MidiOutput feed_status(MidiFileDecoder& d, std::uint8_t byte, std::uint64_t offset) {
    d.status_offset = offset;
    if (byte < 0x80) {
        // Running status: the byte is the first data byte.
        if (d.running == 0) return fail(d, MidiFault::bad_status, offset);
        d.data_left = data_bytes_of(d.running) - 1;
        if (d.data_left == 0)
            next_event(d);
        else
            d.state = State::channel_data;
    } else if (byte < sysex_start) {
        d.running = byte;
        d.data_left = data_bytes_of(byte);
        d.state = State::channel_data;
    } else if (byte == sysex_start || byte == sysex_end) {
        if (d.after_end) return fail(d, MidiFault::sysex_after_end, offset);
        d.event = byte;
        d.end_of_track = false;
        start_number(d, offset + 1);
        d.state = State::length;
    } else if (byte == meta_event) {
        d.event = byte;
        d.state = State::meta_type;
    } else {
        return fail(d, MidiFault::bad_status, offset);
    }
    return nothing();
}

// The first byte of an escape (an F7 event). One that begins with F0 is how
// some sequencers store a whole system-exclusive message: its bytes are read
// as one.
MidiOutput feed_escape_first(MidiFileDecoder& d, std::uint8_t byte, std::uint64_t offset) {
    --d.event_left;
    if (byte == sysex_start) {
        d.sysex_open = true;
        if (d.event_left > 0)
            d.state = State::sysex_data;
        else
            next_event(d);
        return sysex_byte(byte, offset);
    }
    if (d.event_left > 0)
        d.state = State::skipped_data;
    else
        next_event(d);
    return nothing();
}

// A byte inside a track chunk, `left` already counting it as read.
MidiOutput feed_track(MidiFileDecoder& d, std::uint8_t byte, std::uint64_t offset) {
    switch (d.state) {
        case State::delta:
            if (d.number_bytes == 0) {
                start_number(d, offset);
                d.event_offset = offset;
            }
            if (take_number_byte(d, byte)) {
                d.state = State::status;
            } else if (d.number_bytes == largest_number_bytes) {
                return fail(d, MidiFault::bad_number, d.number_offset);
            }
            return nothing();
        case State::status:
            return feed_status(d, byte, offset);
        case State::channel_data:
            if (--d.data_left == 0) next_event(d);
            return nothing();
        case State::meta_type:
            d.end_of_track = byte == end_of_track_type;
            start_number(d, offset + 1);
            d.state = State::length;
            return nothing();
        case State::length:
            if (take_number_byte(d, byte)) return start_event_data(d);
            if (d.number_bytes == largest_number_bytes)
                return fail(d, MidiFault::bad_number, d.number_offset);
            return nothing();
        case State::sysex_data:
            if (--d.event_left == 0) {
                d.sysex_open = byte != sysex_end;
                next_event(d);
            }
            return sysex_byte(byte, offset);
        case State::escape_first:
            return feed_escape_first(d, byte, offset);
        case State::skipped_data:
            if (--d.event_left == 0) {
                if (d.event == meta_event && d.end_of_track)
                    end_track(d);
                else
                    next_event(d);
            }
            return nothing();
        default:  // track_rest
            return nothing();
    }
}

// The Standard MIDI File itself, inside a RIFF file's data chunk or not.
MidiOutput feed_smf(MidiFileDecoder& d, std::uint8_t byte, std::uint64_t offset) {
    switch (d.state) {
        case State::failed:
            return nothing();
        case State::file_head:
        case State::chunk_head:
            if (d.chunk_bytes == 0) d.chunk_offset = offset;
            d.chunk[d.chunk_bytes++] = byte;
            if (d.chunk_bytes < chunk_head_size) return nothing();
            d.chunk_bytes = 0;
            if (d.state == State::file_head && d.riff == Riff::none &&
                std::memcmp(d.chunk.data(), "RIFF", 4) == 0) {
                d.riff = Riff::form;
                return nothing();
            }
            if (d.state == State::chunk_head) {
                start_chunk(d);
                return nothing();
            }
            d.left = chunk_length(d);
            if (d.left < 6) return fail(d, MidiFault::head_too_short, d.chunk_offset);
            d.state = State::head_data;
            return nothing();
        case State::head_data:
        case State::chunk_data:
            if (--d.left == 0) d.state = State::chunk_head;
            return nothing();
        default:
            break;
    }
    // Inside a track.
    --d.left;
    MidiOutput out = feed_track(d, byte, offset);
    if (d.after_end && out.kind == MidiOutput::Kind::damage &&
        out.fault != MidiFault::sysex_after_end) {
        // Bytes after the end of the track that are not events are no harm.
        d.state = State::track_rest;
        out = nothing();
    }
    if (d.state == State::failed || d.left > 0) return out;
    const bool between_events = d.state == State::delta && d.number_bytes == 0;
    if (!between_events && !d.after_end)
        return fail(d, MidiFault::event_past_track, d.event_offset);
    d.state = State::chunk_head;
    d.chunk_bytes = 0;
    return out;
}

// A chunk head of the RIFF file has been read: the data chunk holds the
// Standard MIDI File; any other chunk (INFO lists) is passed over, with the
// pad byte that an odd length is given.
void start_riff_chunk(MidiFileDecoder& d) {
    const std::uint32_t length = std::uint32_t{d.chunk[4]} | (std::uint32_t{d.chunk[5]} << 8) |
                                 (std::uint32_t{d.chunk[6]} << 16) |
                                 (std::uint32_t{d.chunk[7]} << 24);
    d.chunk_bytes = 0;
    if (std::memcmp(d.chunk.data(), "data", 4) == 0) {
        d.riff_left = length;
        d.riff = length > 0 ? Riff::data : Riff::after_data;
        return;
    }
    d.riff_left = std::uint64_t{length} + (length & 1);
    d.riff = d.riff_left > 0 ? Riff::skip : Riff::chunk_head;
}

}  // namespace

bool is_midi_file(const std::uint8_t* bytes, std::size_t count) {
    if (count >= midi_file_tag_size && std::memcmp(bytes, "MThd", midi_file_tag_size) == 0)
        return true;
    // A RIFF MIDI file (.rmi): "RIFF", its length, "RMID", then its chunks.
    return count >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 &&
           std::memcmp(bytes + 8, "RMID", 4) == 0;
}

MidiOutput midi_file_feed(MidiFileDecoder& d, std::uint8_t byte, std::uint64_t offset) {
    switch (d.riff) {
        case Riff::none:
            return feed_smf(d, byte, offset);
        case Riff::form:  // "RMID"
            if (++d.chunk_bytes == 4) {
                d.chunk_bytes = 0;
                d.riff = Riff::chunk_head;
            }
            return nothing();
        case Riff::chunk_head:
            if (d.chunk_bytes == 0) d.chunk_offset = offset;
            d.chunk[d.chunk_bytes++] = byte;
            if (d.chunk_bytes == chunk_head_size) start_riff_chunk(d);
            return nothing();
        case Riff::skip:
            if (--d.riff_left == 0) d.riff = Riff::chunk_head;
            return nothing();
        case Riff::data: {
            const MidiOutput out = feed_smf(d, byte, offset);
            if (--d.riff_left == 0) d.riff = Riff::after_data;
            return out;
        }
        case Riff::after_data:
            break;
    }
    // What follows the data chunk is not read; a MIDI file that the data
    // chunk cuts short is damaged.
    const bool whole =
        d.state == State::failed || (d.state == State::chunk_head && d.chunk_bytes == 0);
    return whole ? nothing() : midi_file_finish(d);
}

MidiOutput midi_file_finish(MidiFileDecoder& d) {
    switch (d.riff) {
        case Riff::none:
        case Riff::data:
        case Riff::after_data:
            break;
        case Riff::chunk_head:
            if (d.chunk_bytes == 0) return nothing();
            return fail(d, MidiFault::chunk_head_cut, d.chunk_offset);
        case Riff::form:
            return fail(d, MidiFault::head_cut, 0);
        case Riff::skip:
            return fail(d, MidiFault::chunk_past_end, d.chunk_offset);
    }
    switch (d.state) {
        case State::failed:
            return nothing();
        case State::file_head:
        case State::head_data:
            return fail(d, MidiFault::head_cut, 0);
        case State::chunk_head:
            if (d.chunk_bytes == 0) return nothing();
            return fail(d, MidiFault::chunk_head_cut, d.chunk_offset);
        default:
            return fail(d, MidiFault::chunk_past_end, d.chunk_offset);
    }
}
