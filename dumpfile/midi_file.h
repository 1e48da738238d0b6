// The system-exclusive messages of a Standard MIDI File, as one stream of
// bytes. Pure: the caller feeds the file's bytes one by one with their
// offsets, and gets back the bytes of the messages it holds, each with its
// own offset in the file, ready for the system-exclusive scanner.
//
// The file is an MThd chunk and then chunks of a type and a length; MTrk
// chunks are tracks, read in file order (format 0, 1 or 2 alike), any other
// chunk is passed over. A track is events, each after a delta-time: channel
// messages (running status allowed), meta events (FF), and system-exclusive
// events. An F0 event gives F0 and its bytes; an F7 event that follows an F0
// event whose bytes did not end with F7 continues that message and gives its
// bytes; any other F7 event is an escape (raw MIDI bytes), ignored unless
// its bytes begin with F0: then they are a whole message, as some sequencers
// store one. A system-exclusive event after the end-of-track event is damage.
//
// A damaged file gives what came before the damage and the fault: a number
// of more than four bytes, an event that runs past its track, a status that
// a MIDI file cannot hold, or a chunk that the end of the file cuts short.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "dumpfile/dump_parts.h"

// A Standard MIDI File begins with the four bytes "MThd"; a RIFF MIDI file
// with "RIFF", its length and "RMID".
constexpr std::size_t midi_file_tag_size = 4;
bool is_midi_file(const std::uint8_t* bytes, std::size_t count);

struct MidiFileDecoder {
    enum class State : std::uint8_t {
        file_head,     // "MThd" and the length of its data
        head_data,     // the MThd chunk's data: format, tracks, division
        chunk_head,    // a chunk's type and length
        chunk_data,    // a chunk that is not a track, passed over
        delta,         // the delta-time that begins an event
        status,        // the event's first byte
        channel_data,  // the data bytes of a channel message
        meta_type,     // the type byte of a meta event
        length,        // the length of a system-exclusive or meta event
        sysex_data,    // the bytes of an F0 event or of its continuation
        skipped_data,  // the bytes of a meta event or of an escape
        escape_first,  // the first byte of an F7 escape: F0 makes it a message
        track_rest,    // what follows a fault after the end-of-track event
        failed,        // damaged: nothing more is read
    };
    State state = State::file_head;

    // A RIFF MIDI file (.rmi) wraps the Standard MIDI File in its data chunk.
    enum class Riff : std::uint8_t {
        none,        // a Standard MIDI File, not wrapped (or not yet known)
        form,        // the form type "RMID" after the RIFF head
        chunk_head,  // a RIFF chunk's type and length (little-endian)
        skip,        // a chunk that is not the data, passed over
        data,        // the data chunk: the Standard MIDI File
        after_data,  // whatever follows the data chunk, not read
    };
    Riff riff = Riff::none;
    std::uint64_t riff_left = 0;  // bytes of the RIFF chunk still to come

    std::array<std::uint8_t, 8> chunk{};  // a chunk head read so far
    int chunk_bytes = 0;
    std::uint64_t chunk_offset = 0;  // of the chunk being read
    std::uint64_t left = 0;          // bytes left in that chunk

    std::uint32_t number = 0;  // a variable-length number being read
    int number_bytes = 0;
    std::uint64_t number_offset = 0;

    std::uint64_t event_offset = 0;   // of the event being read: its delta-time
    std::uint64_t status_offset = 0;  // and its status byte
    std::uint8_t event = 0;           // F0, F7 or FF: whose length is read
    std::uint64_t event_left = 0;     // its bytes still to come
    bool end_of_track = false;        // the meta event being read is FF 2F
    bool after_end = false;           // the track's end-of-track event was read
    std::uint8_t running = 0;         // running status; 0 when none
    int data_left = 0;                // data bytes of a channel message to come
    bool sysex_open = false;          // an F0 event's message has not ended
};

struct MidiOutput {
    enum class Kind : std::uint8_t { nothing, sysex_byte, damage };
    Kind kind = Kind::nothing;
    std::uint8_t byte = 0;              // sysex_byte
    std::uint64_t offset = 0;           // of the byte in the file, or where the damage is
    MidiFault fault = MidiFault::none;  // damage
};

// Feeds the file's byte at `offset`: gives a byte of a system-exclusive
// message, the damage found, or nothing. Once damaged it gives nothing more.
MidiOutput midi_file_feed(MidiFileDecoder& decoder, std::uint8_t byte, std::uint64_t offset);

// The end of the file: the damage of a chunk that it cuts short, or nothing.
MidiOutput midi_file_finish(MidiFileDecoder& decoder);
