// Decoding the fields of a multi patch: one function per field of section s
// (0 to 7). Every byte is read as a signed 8-bit value and each field takes
// only its own bits.
#include "dumpfile/multi.h"

#include <cstddef>
#include <cstdio>

namespace multi {

namespace {

// Name tables. A two-bit field can hold 3, which the instrument never sends:
// it shows as "???".
constexpr std::array<std::string_view, 4> section_output_names = {"R", "L+R", "L", "???"};
constexpr std::array<std::string_view, 4> velocity_switch_names = {"ALL", "SOFT", "LOUD", "???"};
constexpr std::array<std::string_view, 4> play_mode_names = {"Keyboard", "MIDI", "Both", "???"};

// The byte of section s in an array, read signed.
int signed_byte(const MultiRecord& r, int array, int s) {
    return static_cast<std::int8_t>(r[array + s]);
}

// Bits `first` and up, `count` of them, of the byte of section s.
int bits(const MultiRecord& r, int array, int s, int first, int count) {
    return (signed_byte(r, array, s) >> first) & ((1 << count) - 1);
}

}  // namespace

std::string_view section_output_name(int output) {
    return section_output_names[output & 3];
}
std::string_view velocity_switch_name(int velocity_switch) {
    return velocity_switch_names[velocity_switch & 3];
}
std::string_view play_mode_name(int play_mode) {
    return play_mode_names[play_mode & 3];
}

// Byte 10 signed, shown + 1.
int volume(const MultiRecord& r) {
    return static_cast<std::int8_t>(r[volume_byte]) + 1;
}
// Byte 11+s bits 0-5: bits 0-2 the number in the bank, 3-4 the bank, 5 the
// group; bits 6-7 are not used.
int single_assign(const MultiRecord& r, int s) {
    return bits(r, single_assign_array, s, 0, 6);
}

// "I" or "i" by the group, the bank "A" to "D", "-", the number "1" to "8".
std::array<char, 4> single_assign_chars(const MultiRecord& r, int s) {
    const int assign = single_assign(r, s);
    return {(assign & 0x20) != 0 ? 'i' : 'I', static_cast<char>('A' + ((assign >> 3) & 3)), '-',
            static_cast<char>('1' + (assign & 7))};
}

std::string single_assign_text(const MultiRecord& r, int s) {
    const std::array<char, 4> text = single_assign_chars(r, s);
    return {text.begin(), text.end()};
}

// Byte 19+s signed.
int zone_low(const MultiRecord& r, int s) {
    return signed_byte(r, zone_low_array, s);
}
// Byte 27+s signed.
int zone_high(const MultiRecord& r, int s) {
    return signed_byte(r, zone_high_array, s);
}
// Byte 35+s bits 0-3 (bit 6 belongs to the play mode).
int poly(const MultiRecord& r, int s) {
    return bits(r, poly_output_array, s, 0, 4);
}
// Byte 35+s bits 4-5.
int output(const MultiRecord& r, int s) {
    return bits(r, poly_output_array, s, 4, 2);
}
// Byte 43+s bits 0-3: the MIDI channel - 1 (bit 6 belongs to the play mode).
int receive_channel(const MultiRecord& r, int s) {
    return bits(r, channel_velocity_array, s, 0, 4);
}
// Byte 43+s bits 4-5.
int velocity_switch(const MultiRecord& r, int s) {
    return bits(r, channel_velocity_array, s, 4, 2);
}
// Byte 35+s bit 6 the low bit, byte 43+s bit 6 the high bit.
int play_mode(const MultiRecord& r, int s) {
    return bits(r, poly_output_array, s, play_mode_bit, 1) |
           bits(r, channel_velocity_array, s, play_mode_bit, 1) << 1;
}
// Byte 51+s signed, shown - 24.
int transpose(const MultiRecord& r, int s) {
    return signed_byte(r, transpose_array, s) - 24;
}
// Byte 59+s signed, shown - 50.
int tune(const MultiRecord& r, int s) {
    return signed_byte(r, tune_array, s) - 50;
}
// Byte 67+s signed.
int level(const MultiRecord& r, int s) {
    return signed_byte(r, level_array, s);
}
// A section is off exactly when its poly is 1.
bool section_off(const MultiRecord& r, int s) {
    return poly(r, s) == 1;
}
// Poly 0 is the voice reserve.
bool voice_reserve(const MultiRecord& r, int s) {
    return poly(r, s) == 0;
}
// Poly 2 to 15 are 1 to 14 voices.
int voices(const MultiRecord& r, int s) {
    return poly(r, s) - 1;
}
// The MIDI channel, 1 to 16.
int midi_channel(const MultiRecord& r, int s) {
    return receive_channel(r, s) + 1;
}

// Note name in 3 columns and octave (note / 12 - 2) in 2. Only notes 0 to
// 127 have a name: anything else, which no dump holds, shows as "  ???".
std::string key_text(int note) {
    // Formatted once for the 128 notes: a sheet shows sixteen of them.
    static const std::array<std::string, 128> keys = [] {
        std::array<std::string, 128> texts;
        char cell[16];
        for (int n = 0; n < 128; ++n) {
            std::snprintf(cell, sizeof(cell), "%3s%2d", note_names[n % 12].data(), n / 12 - 2);
            texts[n] = cell;
        }
        return texts;
    }();
    if (note < 0 || note > 127) return "  ???";
    return keys[note];
}

// "-" for an off section; else the channel: "1" to "9" for channels 1 to 9,
// "A" to "G" for channels 10 to 16.
char section_summary_char(const MultiRecord& r, int s) {
    if (section_off(r, s)) return '-';
    const int channel = receive_channel(r, s);
    return static_cast<char>(channel < 9 ? '1' + channel : 'A' + (channel - 9));
}

std::string section_summary(const MultiRecord& r) {
    std::string summary(8, '-');
    for (int s = 0; s < 8; ++s) summary[s] = section_summary_char(r, s);
    return summary;
}

namespace {

// A key as its text: the note name and octave without the cell's leading
// blanks ("C -2", "G  8").
template <auto zone>
FieldValue key_value(const MultiRecord& r, int s) {
    const std::string text = key_text(zone(r, s));
    const std::size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// "VR", nothing for a section that is off, or the number of voices.
FieldValue poly_value(const MultiRecord& r, int s) {
    if (voice_reserve(r, s)) return std::string("VR");
    if (section_off(r, s)) return nullptr;
    return voices(r, s);
}

constexpr Field patch_field_table[] = {
    {"volume", volume_byte, Repeat::none, whole_signed_byte, shown<volume>, volume_range},
};

constexpr Field section_field_table[] = {
    {"single_assign", single_assign_array, Repeat::byte, field_bits(0, 5),
     shown<single_assign_text>, whole_byte_range(0, 63, "IA-1", "iD-8")},
    {"zone_low", zone_low_array, Repeat::byte, whole_signed_byte, key_value<zone_low>},
    {"zone_high", zone_high_array, Repeat::byte, whole_signed_byte, key_value<zone_high>},
    {"velocity_switch", channel_velocity_array, Repeat::byte, field_bits(4, 5),
     named<velocity_switch, velocity_switch_names>, field_range(0, 2, "ALL", "LOUD")},
    {"poly", poly_output_array, Repeat::byte, field_bits(0, 3), poly_value,
     field_range(0, 9, "VR", "8")},
    {"receive_channel", channel_velocity_array, Repeat::byte, field_bits(0, 3),
     shown<midi_channel>},
    {"transpose", transpose_array, Repeat::byte, whole_signed_byte, shown<transpose>,
     field_range(0, 48, "-24", "24")},
    {"tune", tune_array, Repeat::byte, whole_signed_byte, shown<tune>, centred},
    {"level", level_array, Repeat::byte, whole_signed_byte, shown<level>, zero_to_100},
    {"output", poly_output_array, Repeat::byte, field_bits(4, 5),
     named<output, section_output_names>, field_range(0, 2, "R", "L")},
    {"play_mode", poly_output_array, Repeat::byte, field_bits(play_mode_bit, play_mode_bit),
     named<play_mode, play_mode_names>, field_range(0, 2, "Keyboard", "Both"), nullptr, 1,
     channel_velocity_array, play_mode_bit},
};

}  // namespace

constexpr Field name_field = name_row<MultiRecord>;
constexpr std::span<const Field> patch_fields = patch_field_table;
constexpr std::span<const Field> section_fields = section_field_table;

}  // namespace multi
