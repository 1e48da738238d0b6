// The 76-byte multi patch: its layout and the display value of each field.
// Section s is 0 to 7.
//
// The record is the name (bytes 0-9), the volume (byte 10), eight arrays of
// one byte per section (11-74) and a last byte that is never read. Every
// offset is named once here; the decoders below read them, and the layout
// table at the end lists every field with its byte and bits for the writers
// of patches as data.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dumpfile/layout.h"
#include "dumpfile/patch_store.h"

namespace multi {

// Byte offsets of the record; the byte of section s is at an array's offset + s.
constexpr int volume_byte = 10;
constexpr int single_assign_array = 11;
constexpr int zone_low_array = 19;
constexpr int zone_high_array = 27;
constexpr int poly_output_array = 35;
constexpr int channel_velocity_array = 43;
constexpr int transpose_array = 51;
constexpr int tune_array = 59;
constexpr int level_array = 67;
constexpr int section_total = 8;
// The bit of the poly and the channel byte that holds a part of the play mode.
constexpr int play_mode_bit = 6;

// The eight per-section arrays in the order the record holds them.
constexpr std::array<int, 8> section_arrays = {
    single_assign_array,    zone_low_array,  zone_high_array, poly_output_array,
    channel_velocity_array, transpose_array, tune_array,      level_array};

constexpr std::array<std::string_view, 12> note_names = {"C ", "C#", "D ", "D#", "E ", "F ",
                                                         "F#", "G ", "G#", "A ", "A#", "B "};
std::string_view section_output_name(int output);
std::string_view velocity_switch_name(int velocity_switch);
std::string_view play_mode_name(int play_mode);

// Name text: the ten name bytes, cut at a zero byte; other bytes are kept
// as they are.
inline std::string name(const MultiRecord& r) {
    return patch_name(r);
}
int volume(const MultiRecord& r);                             // byte 10, + 1
int single_assign(const MultiRecord& r, int s);               // byte 11+s bits 0-5
std::string single_assign_text(const MultiRecord& r, int s);  // "IA-1" .. "iD-8"
// The same four characters, for writers that append them where they go.
std::array<char, 4> single_assign_chars(const MultiRecord& r, int s);
int zone_low(const MultiRecord& r, int s);         // byte 19+s signed
int zone_high(const MultiRecord& r, int s);        // byte 27+s signed
int poly(const MultiRecord& r, int s);             // byte 35+s bits 0-3
int output(const MultiRecord& r, int s);           // byte 35+s bits 4-5
int receive_channel(const MultiRecord& r, int s);  // byte 43+s bits 0-3
int velocity_switch(const MultiRecord& r, int s);  // byte 43+s bits 4-5
// The section's play mode, 0 Keyboard, 1 MIDI, 2 Both: byte 35+s bit 6 is
// its low bit, byte 43+s bit 6 its high bit.
int play_mode(const MultiRecord& r, int s);
int transpose(const MultiRecord& r, int s);     // byte 51+s signed, - 24
int tune(const MultiRecord& r, int s);          // byte 59+s signed, - 50
int level(const MultiRecord& r, int s);         // byte 67+s signed
bool section_off(const MultiRecord& r, int s);  // poly is 1
// As the sheet shows them: the poly is the voice reserve ("VR") at 0, or
// 1 to 14 voices (poly - 1) from 2 on; the channel is 1 to 16 (+ 1).
bool voice_reserve(const MultiRecord& r, int s);
int voices(const MultiRecord& r, int s);
int midi_channel(const MultiRecord& r, int s);
// The five-character key cell of a note number: name in 3 columns, octave in 2.
std::string key_text(int note);
char section_summary_char(const MultiRecord& r, int s);
std::string section_summary(const MultiRecord& r);  // eight characters

// The layout table: every field of the record with its name, byte, bits and
// display value. The section fields are listed in the order of the sheet's
// rows, which the writers of patches as data follow, and then the play mode,
// which the sheet does not show. A field's value is the
// one the sheet shows, as a number or a text (a key as its note name and
// octave, "VR" or the number of voices for the poly, nothing for the poly of
// an off section); it does not look at whether the section is off.
using Field = RecordField<MultiRecord>;
extern const Field name_field;
extern const std::span<const Field> patch_fields;  // the volume
extern const std::span<const Field> section_fields;

}  // namespace multi
