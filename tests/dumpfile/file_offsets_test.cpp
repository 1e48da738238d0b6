// Where the bytes of a record stand in its file, for the copies that change
// single bytes of it.
#include "dumpfile/file_offsets.h"

#include <gtest/gtest.h>

#include "tests/support/midi_files.h"

namespace {

using Offsets = std::vector<std::uint64_t>;
using midi_files::Bytes;

// In a raw file every byte counts; a real-time byte inside a record is not
// one of the record's bytes; a record whose bytes run past the end, or that
// begins at no byte of the file, gives none.
TEST(FileOffsets, RawFile) {
    const Bytes raw = {0x01, 0xF0, 0x40, 0xF8, 0x00, 0xF7};
    const Offsets offsets = sysex_offsets(raw);
    EXPECT_EQ(offsets, (Offsets{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(record_offsets(raw, offsets, 1, 4), (Offsets{1, 2, 4, 5}));
    EXPECT_TRUE(record_offsets(raw, offsets, 1, 5).empty());
    EXPECT_TRUE(record_offsets(raw, offsets, 6, 1).empty());
}

// In a MIDI file the bytes are those of the system-exclusive event, its F0
// and its data, not its delta-time or its length: the MThd chunk is 14
// bytes, the MTrk head 8 and the delta-time 1, so the F0 is byte 23, its
// length byte 24, its data from byte 25.
TEST(FileOffsets, MidiFile) {
    const Bytes message = {0xF0, 0x40, 0x00, 0x21, 0xF7};
    const Bytes file = midi_files::file(
        0, {midi_files::track({midi_files::sysex_event(0, midi_files::without_f0(message))})});
    const Offsets offsets = sysex_offsets(file);
    EXPECT_EQ(offsets, (Offsets{23, 25, 26, 27, 28}));
    EXPECT_EQ(record_offsets(file, offsets, 23, 3), (Offsets{23, 25, 26}));
    EXPECT_TRUE(record_offsets(file, offsets, 24, 1).empty());
}

}  // namespace
