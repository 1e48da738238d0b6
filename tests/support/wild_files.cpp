/*
 * Builds sample inputs for tests that read dump files, each paired with the results expected of
 * it. build() loads dumps from the source tree, then joins, cuts, patches or wraps them as MIDI
 * files. The offsets and byte counts in the expected messages follow from the sizes of those
 * dumps, so a dump of another size means working them out again. fixtures() runs build() once and
 * hands out the same list from then on.
 */
#include "tests/support/wild_files.h"

#include <fstream>
#include <iterator>

#include "tests/support/midi_files.h"

namespace wild_files {

using dumps::Bytes;
using dumps::join;

// The path is relative to the source tree, so the working directory doesn't matter. A file that
// can't be opened gives an empty result, not an error.
dumps::Bytes project_file(const std::string& path) {
    std::ifstream in(std::string(VELLUMTONE_SOURCE_DIR) + "/" + path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// A DX7 single voice dump: F0 43 00 00 01 1B, 155 voice bytes, a checksum,
// F7: 163 bytes.
Bytes dx7_voice() {
    Bytes out = {0xF0, 0x43, 0x00, 0x00, 0x01, 0x1B};
    // The remainder keeps voice bytes at 99 or less, since a byte with its high bit set would
    // break up the message: 100 to 154 become 0 to 54.
    for (int i = 0; i < 155; ++i) out.push_back(static_cast<std::uint8_t>(i % 100));
    out.push_back(0x11);
    out.push_back(0xF7);
    return out;
}

// A Roland data set (DT1) of one byte: 11 bytes.
const Bytes roland = {0xF0, 0x41, 0x10, 0x16, 0x12, 0x00, 0x00, 0x00, 0x05, 0x7B, 0xF7};
// The K1's one-patch data request for patch 5: 9 bytes.
const Bytes k1_request = {0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0xF7};

// Works on its own copy, so the source dump stays whole for other fixtures; `at` may be at most
// the size.
Bytes insert(Bytes bytes, std::size_t at, std::uint8_t byte) {
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), byte);
    return bytes;
}

// `count` must not exceed the size, as the range isn't checked.
Bytes first(const Bytes& bytes, std::size_t count) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

std::vector<Fixture> build() {
    using namespace midi_files;
    const Bytes brass = project_file("examples/demo_brass.syx");                       // 97 bytes
    const Bytes multi = project_file("examples/multi_demo.syx");                       // 85 bytes
    const Bytes singles = project_file("examples/bank_singles.syx");                   // 2825 bytes
    const Bytes multis = project_file("examples/bank_multis.syx");                     // 2441 bytes
    const Bytes rim = project_file("tests/fixtures/edisyn_KawaiK1.iD8.RimSnare.syx");  // 97

    // Shared by three fixtures: the same banks are expected from the raw dumps and from either
    // MIDI format.
    const std::vector<Record> three_banks = {{1, RecordKind::SingleBank, "Brass Sect"},
                                             {2, RecordKind::SingleBank, "Brass Sect"},
                                             {3, RecordKind::MultiBank, "Split Bass"}};
    // A librarian's MIDI file: a track name and a tempo, notes with running
    // status between the dumps, and the multi bank sent in two packets, the
    // second an F7 continuation.
    const Bytes notes = {0x00, 0x90, 0x3C, 0x64, 0x10, 0x40, 0x64,
                         0x10, 0x3C, 0x00, 0x00, 0x40, 0x00};
    // Splits the 2441 bytes into 1000, which begin with the F0, and 1441, which end with the F7.
    // The dump must hold at least 1000 bytes for both ranges to be valid.
    const Bytes multis_start = first(multis, 1000);
    const Bytes multis_rest(multis.begin() + 1000, multis.end());
    // sysex_event writes the F0 itself, so each message is passed without its own. A
    // system-exclusive event ends running status, which is why the notes open with a 0x90 each
    // time they are used.
    const Bytes format_0 = file(
        0, {track({track_name_event(0, "K1 banks"), tempo_event(0, 500000), notes,
                   sysex_event(0, without_f0(singles)), notes, sysex_event(96, without_f0(singles)),
                   sysex_event(96, without_f0(multis_start)), notes,
                   continuation_event(10, multis_rest)})});
    // The second singles bank comes after 32 ticks of notes (two deltas of 0x10), while the multi
    // bank on the last track starts at tick 0. The expected order is therefore by track, not by
    // time.
    const Bytes format_1 =
        file(1, {track({track_name_event(0, "Tempo"), tempo_event(0, 400000)}),
                 track({track_name_event(0, "Singles"), sysex_event(0, without_f0(singles)), notes,
                        sysex_event(0, without_f0(singles))}),
                 track({sysex_event(0, without_f0(multis_start)),
                        continuation_event(0, multis_rest), notes})});

    // The two one-patch examples in a format 0 file whose track claims 100
    // bytes more than the file holds: MThd at 0, the track at 14.
    Bytes past_end =
        file(0, {track({sysex_event(0, without_f0(brass)), sysex_event(0, without_f0(multi))})});
    // The length is the four bytes after the chunk type, high byte first: 14 + 4 gives 18 to 21.
    // It is read and written back whole so that the added 100 can carry: 0x00F0 would become
    // 0x0154, which changes two bytes.
    std::uint32_t length = 0;
    for (int i = 18; i < 22; ++i) length = (length << 8) | past_end[i];
    length += 100;
    for (int i = 21; i >= 18; --i, length >>= 8) past_end[i] = static_cast<std::uint8_t>(length);

    Bytes k4 = brass;
    k4[5] = 0x04;  // the K4's machine byte
    Bytes rim_checksum = rim;
    // Offset 95 is the last of the 88 data bytes after an 8-byte head. The data it sums stays as
    // it was, so the computed value is still 0x70.
    rim_checksum[8 + 87] = 0x71;  // stored 0x70
    Bytes bank_checksum = singles;
    // With eight patches to a letter, C5 is index 2 * 8 + 4 = 20, and its checksum is at 8 + 1760
    // + 87 = 1855.
    bank_checksum[8 + 20 * 88 + 87] = 0x27;  // C5 "Saw Lead", stored 0x26
    const std::string notes_text = "My K1 sounds\nA1 Brass Sect\nA2 Strings\n";  // 38 bytes

    // In the mixed file, 97 + 163 + 85 puts the Roland message at 345, and 163 + 11 + 9 makes 183
    // skipped. FE is inserted before F8, which then moves it to 2001. The cut bank has 2000 - 8 =
    // 1992 data bytes and uses up number 1, so the single after it is record 2. The number after
    // the messages is 0 when nothing is skipped, even with a wrong checksum, 1 when no record is
    // found, and 3 when records come with skipped or damaged data.
    return {
        {"the three-bank set",
         "banks.syx",
         join({singles, singles, multis}),
         three_banks,
         {},
         0,
         {grid, grid, grid}},
        {"the three banks in a format 0 MIDI file",
         "banks0.mid",
         format_0,
         three_banks,
         {},
         0,
         {grid, grid, grid}},
        {"the three banks in a format 1 MIDI file",
         "banks1.mid",
         format_1,
         three_banks,
         {},
         0,
         {grid, grid, grid}},
        {"a DX7 voice, a Roland message and a K1 dump request between records",
         "mixed.syx",
         join({brass, dx7_voice(), multi, roland, k1_request, rim}),
         {{1, RecordKind::OneSingle, "Demo Brass", "A1 of group I"},
          {2, RecordKind::OneMulti, "Multi Demo", "A1 of the multis"},
          {3, RecordKind::OneSingle, "Rim+Snare ", "D8 of group i"}},
         {"byte 97: skipped 163 bytes: a system-exclusive message of maker 43 (Yamaha)",
          "byte 345: skipped 11 bytes: a system-exclusive message of maker 41 (Roland)",
          "byte 356: skipped 9 bytes: a K1 message that is not a dump (function 00)"},
         3,
         {sheet, sheet, sheet, "Skipped 183 bytes that are not K1 dumps"}},
        {"F8 and FE inside a bank",
         "clock.syx",
         insert(insert(singles, 2000, 0xFE), 100, 0xF8),
         {{1, RecordKind::SingleBank, "Brass Sect"}},
         {"byte 100: dropped 2 real-time bytes inside record 1"},
         3,
         {grid, "Skipped 2 bytes that are not K1 dumps"}},
        {"a bank cut at 2,000 bytes, then a whole single",
         "cut.syx",
         join({first(singles, 2000), brass}),
         {{2, RecordKind::OneSingle, "Demo Brass", "A1 of group I"}},
         {"byte 0: record 1 is cut short: a bank of 32 singles with 1992 of its 2816 data bytes; "
          "skipped 2000 bytes"},
         3,
         {"Record 1 is cut short", sheet}},
        {"a text file",
         "notes.txt",
         Bytes(notes_text.begin(), notes_text.end()),
         {},
         {"byte 0: skipped 38 bytes outside any system-exclusive message",
          "File doesn't match MIDIEX format."},
         1,
         {"File doesn't match MIDIEX format."}},
        {"a K4 head",
         "k4.syx",
         k4,
         {},
         {"byte 0: skipped 97 bytes: a Kawai message for another instrument (group 00, machine 04)",
          "File doesn't match MIDIEX format."},
         1,
         {"File doesn't match MIDIEX format."}},
        {"a single with its checksum byte changed",
         "rim.syx",
         rim_checksum,
         {{1, RecordKind::OneSingle, "Rim+Snare ", "D8 of group i"}},
         {"byte 0: record 1: checksum wrong: stored 0x71, computed 0x70"},
         0,
         {sheet}},
        {"a bank with one checksum byte changed",
         "bank.syx",
         bank_checksum,
         {{1, RecordKind::SingleBank, "Brass Sect"}},
         {"byte 0: record 1, patch C5: checksum wrong: stored 0x27, computed 0x26"},
         0,
         {grid}},
        {"a MIDI file whose track runs past its end",
         "cut.mid",
         past_end,
         {{1, RecordKind::OneSingle, "Demo Brass", "A1 of group I"},
          {2, RecordKind::OneMulti, "Multi Demo", "A1 of the multis"}},
         {"byte 14: the MIDI file is damaged: the length of a chunk runs past the end of the "
          "file; nothing after this is read"},
         3,
         {sheet, sheet, "The MIDI file is damaged at byte 14"}},
    };
}

}  // namespace

// The list is built on the first call, which must come after this file's constants are
// constructed, and the reference stays valid until the program exits.
const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = build();
    return all;
}

}  // namespace wild_files
