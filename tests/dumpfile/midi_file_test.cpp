// The MIDI file decoder fed whole files: the system-exclusive bytes each
// gives, with their offsets, and the damage it finds, as a table.
#include "dumpfile/midi_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/midi_files.h"

namespace {

using namespace midi_files;

struct Decoded {
    Bytes bytes;                        // the system-exclusive bytes given
    std::vector<std::uint64_t> places;  // each one's offset in the file
    MidiFault fault = MidiFault::none;
    std::uint64_t fault_offset = 0;
};

Decoded decode(const Bytes& file) {
    MidiFileDecoder decoder;
    Decoded out;
    auto take = [&out](const MidiOutput& o) {
        if (o.kind == MidiOutput::Kind::sysex_byte) {
            out.bytes.push_back(o.byte);
            out.places.push_back(o.offset);
        } else if (o.kind == MidiOutput::Kind::damage) {
            EXPECT_EQ(out.fault, MidiFault::none) << "damage told twice";
            out.fault = o.fault;
            out.fault_offset = o.offset;
        }
    };
    for (std::size_t i = 0; i < file.size(); ++i) take(midi_file_feed(decoder, file[i], i));
    take(midi_file_finish(decoder));
    return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes message_a = {0xF0, 0x40, 0x00, 0x20, 0x00, 0x03, 0x00, 0x01, 0xF7};
const Bytes message_b = {0xF0, 0x43, 0x10, 0x7F, 0xF7};
// Running status: a note on, then two more notes with the status left out.
const Bytes notes = {0x00, 0x90, 0x3C, 0x64, 0x10, 0x40, 0x64, 0x10, 0x43, 0x64};
const Bytes program_change = {0x00, 0xC0, 0x05};

TEST(MidiFile, SystemExclusiveBytesOfFiles) {
    const Bytes first_half(message_a.begin(), message_a.begin() + 4);
    const Bytes second_half(message_a.begin() + 4, message_a.end());
    struct Case {
        const char* what;
        Bytes file;
        Bytes bytes;
    };
    const Case cases[] = {
        {"format 0, one message", file(0, {track({sysex_event(0, without_f0(message_a))})}),
         message_a},
        {"meta events, notes with running status and a program change around it",
         file(0, {track({track_name_event(0, "K1 bank"), tempo_event(0, 500000), notes,
                         sysex_event(96, without_f0(message_a)), program_change, notes})}),
         message_a},
        {"a message in two packets, an F7 continuation",
         file(0, {track({sysex_event(0, without_f0(first_half)), notes,
                         continuation_event(10, second_half)})}),
         message_a},
        {"an F7 escape after a whole message is ignored",
         file(0, {track({sysex_event(0, without_f0(message_a)),
                         continuation_event(0, {0xF8, 0xFA})})}),
         message_a},
        {"format 1: the tracks in file order",
         file(1, {track({track_name_event(0, "tempo"), tempo_event(0, 400000)}),
                  track({sysex_event(0, without_f0(message_b))}),
                  track({sysex_event(0, without_f0(message_a))})}),
         join({message_b, message_a})},
        {"a chunk of another type is passed over",
         join({file(0, {}), chunk("XFIH", {0xF0, 0x40}),
               track({sysex_event(0, without_f0(message_b))})}),
         message_b},
        {"what follows the end of a track in its chunk is ignored",
         file(0, {chunk("MTrk", join({sysex_event(0, without_f0(message_b)),
                                      end_of_track(),
                                      {0xF0, 0x01, 0x02}}))}),
         message_b},
        {"an MThd chunk longer than six bytes",
         join({chunk("MThd", {0x00, 0x00, 0x00, 0x01, 0x00, 0x60, 0xAA, 0xBB}),
               track({sysex_event(0, without_f0(message_b))})}),
         message_b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decode(c.file);
        EXPECT_EQ(d.bytes, c.bytes);
        EXPECT_EQ(d.fault, MidiFault::none);
    }
}

// Each byte given carries its own offset: the F0 that of its event's status
// byte, the others their places in the file, a continuation's after its
// event's head.
TEST(MidiFile, BytesKeepTheirPlacesInTheFile) {
    const Bytes f = file(0, {track({sysex_event(0, {0x41, 0xF7}), continuation_event(0, {0x01}),
                                    sysex_event(0x80, {0x42})})});
    // MThd 14 bytes, MTrk head 8: the first event at 22 (delta 00, F0 at 23,
    // length at 24, bytes at 25 and 26), the escape at 27 to 30, the second
    // message's delta 81 00 at 31, F0 at 33, length 34, byte 35.
    const Decoded d = decode(f);
    EXPECT_EQ(d.bytes, (Bytes{0xF0, 0x41, 0xF7, 0xF0, 0x42}));
    EXPECT_EQ(d.places, (std::vector<std::uint64_t>{23, 25, 26, 33, 35}));
}

// A damaged file gives the bytes before the damage, and where it is.
TEST(MidiFile, DamageIsToldWithWhereItIs) {
    const Bytes whole = file(0, {track({sysex_event(0, without_f0(message_a))})});
    Bytes past_end = whole;
    past_end[21] += 10;  // the track's length: ten bytes more than there are
    struct Case {
        const char* what;
        Bytes file;
        Bytes bytes;
        MidiFault fault;
        std::uint64_t offset;
    };
    const Case cases[] = {
        {"a track's length past the end of the file", past_end, message_a,
         MidiFault::chunk_past_end, 14},
        {"the file cut inside a track", Bytes(whole.begin(), whole.begin() + 28),
         Bytes(message_a.begin(), message_a.begin() + 4), MidiFault::chunk_past_end, 14},
        {"a number of five bytes",
         file(0, {track({sysex_event(0, without_f0(message_b)), {0x81, 0x82, 0x83, 0x84, 0x05}})}),
         message_b, MidiFault::bad_number, 22 + 7},
        {"a data byte with no status before it",
         file(0, {track({sysex_event(0, without_f0(message_b)), {0x00, 0x3C, 0x64}})}), message_b,
         MidiFault::bad_status, 22 + 7 + 1},
        {"a song position status, which a file cannot hold",
         file(0, {track({{0x00, 0xF2, 0x00, 0x00}})}),
         {},
         MidiFault::bad_status,
         23},
        {"a message longer than its track",
         file(0, {chunk("MTrk", {0x00, 0xF0, 0x05, 0x40, 0x00})}),
         {},
         MidiFault::event_past_track,
         22},
        {"a note cut by the end of its track",
         file(0, {chunk("MTrk", {0x00, 0x90, 0x3C})}),
         {},
         MidiFault::event_past_track,
         22},
        {"an MThd of four bytes",
         chunk("MThd", {0x00, 0x00, 0x00, 0x01}),
         {},
         MidiFault::head_too_short,
         0},
        {"the file cut inside its MThd",
         Bytes(whole.begin(), whole.begin() + 10),
         {},
         MidiFault::head_cut,
         0},
        {"the file cut inside a chunk's head",
         Bytes(whole.begin(), whole.begin() + 18),
         {},
         MidiFault::chunk_head_cut,
         14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decode(c.file);
        EXPECT_EQ(d.bytes, c.bytes);
        EXPECT_EQ(d.fault, c.fault);
        EXPECT_EQ(d.fault_offset, c.offset);
    }
}

// Channel pressure, like a program change, has one data byte: the event
// after it is read from its delta-time, with or without running status.
TEST(MidiFile, ChannelPressureCarriesOneDataByte) {
    struct Case {
        const char* what;
        Bytes events;
    };
    const Case cases[] = {
        {"one pressure event", {0x00, 0xD3, 0x40}},
        {"three, with running status", {0x00, 0xD3, 0x40, 0x10, 0x41, 0x10, 0x42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d =
            decode(file(0, {track({c.events, sysex_event(0, without_f0(message_a)), c.events})}));
        EXPECT_EQ(d.bytes, message_a);
        EXPECT_EQ(d.fault, MidiFault::none);
    }
}

// A variable-length number of four bytes is the longest there is, and valid:
// as a delta-time, as the largest delta-time, and as an event's length.
TEST(MidiFile, NumberOfFourBytesIsValid) {
    const Bytes four_byte_delta = {0x81, 0x80, 0x80, 0x00};  // 0x200000 ticks
    const Bytes largest_delta = {0xFF, 0xFF, 0xFF, 0x7F};    // 0x0FFFFFFF ticks
    // A length of 8 written in four bytes, for the eight bytes of message_a
    // after its F0.
    const Bytes long_length = join({{0x00, 0xF0, 0x80, 0x80, 0x80, 0x08}, without_f0(message_a)});
    struct Case {
        const char* what;
        Bytes events;
        Bytes bytes;
    };
    const Case cases[] = {
        {"a delta-time of four bytes before a message",
         join({four_byte_delta, {0xF0, 0x04}, without_f0(message_b)}), message_b},
        {"the largest delta-time before a note",
         join({largest_delta, {0x90, 0x3C, 0x64}, sysex_event(0, without_f0(message_b))}),
         message_b},
        {"an event's length in four bytes", long_length, message_a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decode(file(0, {track({c.events})}));
        EXPECT_EQ(d.bytes, c.bytes);
        EXPECT_EQ(d.fault, MidiFault::none);
    }
}

// An end-of-track event ends its track whatever its length says: a length
// of 1 with its byte, at the end of the chunk or with bytes after it that
// are passed over; a message after it is a message after the end.
TEST(MidiFile, EndOfTrackWithALengthStillEndsTheTrack) {
    const Bytes end_with_a_byte = meta_event(0, 0x2F, {0x00});
    const Bytes before = sysex_event(0, without_f0(message_b));
    const Bytes next_track = track({sysex_event(0, without_f0(message_b))});
    struct Case {
        const char* what;
        Bytes track_data;
        Bytes bytes;
        MidiFault fault;
    };
    const Case cases[] = {
        {"the chunk ends after it", join({before, end_with_a_byte}), join({message_b, message_b}),
         MidiFault::none},
        {"bytes follow it in the chunk", join({before, end_with_a_byte, {0xF0, 0x01, 0x02}}),
         join({message_b, message_b}), MidiFault::none},
        {"a message follows it in the chunk",
         join({before, end_with_a_byte, sysex_event(0, without_f0(message_a))}), message_b,
         MidiFault::sysex_after_end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decode(file(1, {chunk("MTrk", c.track_data), next_track}));
        EXPECT_EQ(d.bytes, c.bytes);
        EXPECT_EQ(d.fault, c.fault);
    }
}

// Running status is a track's own: a track that begins with a data byte is
// damaged, though the track before it ended with a note.
TEST(MidiFile, RunningStatusDoesNotCarryIntoTheNextTrack) {
    const Bytes first = track({sysex_event(0, without_f0(message_b)), notes});
    const Bytes f = file(1, {first, track({{0x00, 0x3C, 0x64}})});
    const Decoded d = decode(f);
    EXPECT_EQ(d.bytes, message_b);
    EXPECT_EQ(d.fault, MidiFault::bad_status);
    // MThd 14 bytes, the first track's 8 + its data, the second's head 8,
    // its delta-time 1: the data byte.
    EXPECT_EQ(d.fault_offset, 14 + first.size() + 8 + 1);
}

// A RIFF MIDI file (.rmi): "RIFF", its little-endian length, "RMID", then
// chunks of a type and a little-endian length, odd lengths padded; the data
// chunk holds the Standard MIDI File.
Bytes riff_chunk(std::string_view type, const Bytes& data) {
    Bytes out(type.begin(), type.end());
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(data.size() >> shift));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2 == 1) out.push_back(0x00);
    return out;
}

Bytes riff_midi(std::initializer_list<Bytes> chunks) {
    Bytes form = {'R', 'M', 'I', 'D'};
    for (const Bytes& c : chunks) form.insert(form.end(), c.begin(), c.end());
    return riff_chunk("RIFF", form);
}

// The ways other programs store a dump that are read too: a whole message
// in an F7 escape, and a Standard MIDI File wrapped in RIFF.
TEST(MidiFile, DumpsInEscapesAndRiffFilesAreRead) {
    const Bytes first_half(message_a.begin(), message_a.begin() + 4);
    const Bytes second_half(message_a.begin() + 4, message_a.end());
    const Bytes smf = file(0, {track({sysex_event(0, without_f0(message_a))})});
    const Bytes info =
        riff_chunk("LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 1, 0, 0, 0, 'K'});
    struct Case {
        const char* what;
        Bytes file;
        Bytes bytes;
        std::uint64_t first_offset;  // of the F0 given
    };
    const Case cases[] = {
        {"a whole message in an F7 escape", file(0, {track({continuation_event(0, message_a)})}),
         message_a, 22 + 3},
        {"an escape of F0 and a part, continued by F7",
         file(0, {track({continuation_event(0, first_half), notes,
                         continuation_event(0, second_half)})}),
         message_a, 22 + 3},
        {"an F7 escape of other bytes is still ignored",
         file(0, {track({continuation_event(0, {0xF8, 0xF0}),
                         sysex_event(0, without_f0(message_b))})}),
         message_b, 22 + 5 + 1},
        {"RIFF MIDI with the data chunk alone", riff_midi({riff_chunk("data", smf)}), message_a,
         20 + 23},
        {"RIFF MIDI with an odd chunk before the data and a list after it",
         riff_midi({riff_chunk("DISP", {1, 2, 3}), riff_chunk("data", smf), info}), message_a,
         12 + 12 + 8 + 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(is_midi_file(c.file.data(), c.file.size()));
        const Decoded d = decode(c.file);
        EXPECT_EQ(d.bytes, c.bytes);
        EXPECT_EQ(d.fault, MidiFault::none);
        ASSERT_FALSE(d.places.empty());
        EXPECT_EQ(d.places.front(), c.first_offset);
    }
    const Bytes not_midi = riff_chunk("RIFF", {'W', 'A', 'V', 'E'});
    EXPECT_FALSE(is_midi_file(not_midi.data(), not_midi.size()));
}

// A dump after the end of its track is not read but told as damage, as is a
// RIFF file whose data chunk cuts its MIDI file short.
TEST(MidiFile, DumpsThatCannotBeReadAreDamage) {
    const Bytes smf = file(0, {track({sysex_event(0, without_f0(message_a))})});
    // Six bytes short: the message's last two and the end of the track.
    const Bytes cut_smf(smf.begin(), smf.end() - 6);
    const Bytes riff = riff_midi({riff_chunk("data", smf)});
    struct Case {
        const char* what;
        Bytes file;
        Bytes bytes;
        MidiFault fault;
        std::uint64_t offset;
    };
    const Case cases[] = {
        {"a message after the end of its track",
         file(0, {chunk("MTrk", join({sysex_event(0, without_f0(message_b)), end_of_track(),
                                      sysex_event(0, without_f0(message_a))}))}),
         message_b, MidiFault::sysex_after_end, 22 + 7 + 4 + 1},
        {"a data chunk shorter than its MIDI file, a list after it",
         riff_midi({riff_chunk("data", cut_smf), riff_chunk("LIST", {'I', 'N', 'F', 'O'})}),
         Bytes(message_a.begin(), message_a.begin() + 7), MidiFault::chunk_past_end, 20 + 14},
        {"a RIFF file cut inside a chunk's head",
         Bytes(riff.begin(), riff.begin() + 15),
         {},
         MidiFault::chunk_head_cut,
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = decode(c.file);
        EXPECT_EQ(d.bytes, c.bytes);
        EXPECT_EQ(d.fault, c.fault);
        EXPECT_EQ(d.fault_offset, c.offset);
    }
}

// Once damaged, the decoder gives nothing more, whatever follows.
TEST(MidiFile, NothingAfterTheDamage) {
    Bytes f = file(0, {track({{0x00, 0xF4}})});
    const Bytes more = file(0, {track({sysex_event(0, without_f0(message_a))})});
    f.insert(f.end(), more.begin(), more.end());
    const Decoded d = decode(f);
    EXPECT_EQ(d.fault, MidiFault::bad_status);
    EXPECT_TRUE(d.bytes.empty());
}

}  // namespace
