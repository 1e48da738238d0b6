// The 88-byte single patch: its layout and the display value of each field.
// Source s is 0 to 3 (S1 to S4).
//
// The record is the name (bytes 0-9), thirteen bytes for the whole patch
// (10-22), sixteen arrays of one byte per source (23-86) and a last byte that
// is never read. Every offset is named once here; the decoders below read
// them, and the layout table at the end lists every field with its byte and
// bits for the writers of patches as data.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dumpfile/layout.h"
#include "dumpfile/patch_store.h"

namespace single {

// Byte offsets of the record.
constexpr int volume_byte = 10;
constexpr int mode_am_byte = 11;
constexpr int prs_freq_byte = 12;
constexpr int vibrato_depth_byte = 13;
constexpr int vibrato_prs_depth_byte = 14;
constexpr int pitch_bend_byte = 15;
constexpr int vibrato_speed_byte = 16;
constexpr int shape_curve_wheel_byte = 17;
constexpr int autobend_depth_byte = 18;
constexpr int autobend_time_byte = 19;
constexpr int autobend_vel_depth_byte = 20;
constexpr int autobend_ks_time_byte = 21;
constexpr int source_mute_byte = 22;
// Per-source arrays: the byte of source s is at the offset + s.
constexpr int fine_array = 23;
constexpr int coarse_array = 27;
constexpr int wave_low_array = 31;
constexpr int source_flags_array = 35;
constexpr int env_level_array = 39;
constexpr int env_delay_array = 43;
constexpr int env_attack_array = 47;
constexpr int env_decay_array = 51;
constexpr int env_sustain_array = 55;
constexpr int env_release_array = 59;
constexpr int vel_env_level_array = 63;
constexpr int prs_env_level_array = 67;
constexpr int ks_env_level_array = 71;
constexpr int vel_env_time_array = 75;
constexpr int ks_env_time_array = 79;
constexpr int ks_freq_array = 83;
constexpr int source_total = 4;

// The sixteen per-source arrays in the order the record holds them.
constexpr std::array<int, 16> source_arrays = {
    fine_array,         coarse_array,       wave_low_array,      source_flags_array,
    env_level_array,    env_delay_array,    env_attack_array,    env_decay_array,
    env_sustain_array,  env_release_array,  vel_env_level_array, prs_env_level_array,
    ks_env_level_array, vel_env_time_array, ks_env_time_array,   ks_freq_array};

// Texts of the switch-like fields. The poly mode and the two AM settings are
// two-bit fields with three values the instrument sends; the fourth value,
// which it never sends, reads "???".
constexpr std::array<std::string_view, 4> lfo_shape_names = {"TRI", "SAW", "SQR", "RND"};
constexpr std::array<std::string_view, 2> off_on_names = {"OFF", "ON"};
std::string_view poly_mode_name(int poly_mode);
std::string_view am_s1s2_name(int am_s1s2);
std::string_view am_s3s4_name(int am_s3s4);

// Name text: the ten name bytes, cut at a zero byte; other bytes are kept
// as they are.
inline std::string name(const SingleRecord& r) {
    return patch_name(r);
}

// Common fields, as display values.
int volume(const SingleRecord& r);                   // byte 10 bits 0-6, + 1
int poly_mode(const SingleRecord& r);                // byte 11 bits 0-1
bool four_sources(const SingleRecord& r);            // byte 11 bit 2
int am_s1s2(const SingleRecord& r);                  // byte 11 bits 3-4
int am_s3s4(const SingleRecord& r);                  // byte 11 bits 5-6
int prs_freq(const SingleRecord& r);                 // byte 12 bits 0-6, - 50
int vibrato_depth(const SingleRecord& r);            // byte 13 bits 0-6, - 50
int vibrato_prs_depth(const SingleRecord& r);        // byte 14 bits 0-6, - 50
int pitch_bend(const SingleRecord& r);               // byte 15 bits 0-3
int vibrato_speed(const SingleRecord& r);            // byte 16 bits 0-6
int vibrato_shape(const SingleRecord& r);            // byte 17 bits 0-1
int ks_curve(const SingleRecord& r);                 // byte 17 bits 2-4, + 1
int wheel_assign(const SingleRecord& r);             // byte 17 bits 5-7
std::string_view wheel_text(const SingleRecord& r);  // "DEP" for 0, else "SPD"
int autobend_depth(const SingleRecord& r);           // byte 18 bits 0-6, - 50
int autobend_time(const SingleRecord& r);            // byte 19 bits 0-6
int autobend_vel_depth(const SingleRecord& r);       // byte 20 bits 0-6, - 50
int autobend_ks_time(const SingleRecord& r);         // byte 21 bits 0-6, - 50
bool source_muted(const SingleRecord& r, int s);     // byte 22 bit s

// Per-source fields, as display values.
int fine(const SingleRecord& r, int s);               // byte 23+s signed, - 50
int coarse(const SingleRecord& r, int s);             // byte 27+s signed, raw
int coarse_text_value(const SingleRecord& r, int s);  // - 84 with key track
int wave_low(const SingleRecord& r, int s);           // byte 31+s signed
int wave_high(const SingleRecord& r, int s);          // byte 35+s bit 0
bool key_track(const SingleRecord& r, int s);         // byte 35+s bit 1
bool vib_autobend(const SingleRecord& r, int s);      // byte 35+s bit 2
bool prs_freq_on(const SingleRecord& r, int s);       // byte 35+s bit 3
int vel_curve(const SingleRecord& r, int s);          // byte 35+s bits 4-6, + 1
int env_level(const SingleRecord& r, int s);          // byte 39+s signed
int env_delay(const SingleRecord& r, int s);          // byte 43+s signed
int env_attack(const SingleRecord& r, int s);         // byte 47+s signed
int env_decay(const SingleRecord& r, int s);          // byte 51+s signed
int env_sustain(const SingleRecord& r, int s);        // byte 55+s signed
int env_release(const SingleRecord& r, int s);        // byte 59+s signed
int vel_env_level(const SingleRecord& r, int s);      // byte 63+s signed, - 50
int prs_env_level(const SingleRecord& r, int s);      // byte 67+s signed, - 50
int ks_env_level(const SingleRecord& r, int s);       // byte 71+s signed, - 50
int vel_env_time(const SingleRecord& r, int s);       // byte 75+s signed, - 50
int ks_env_time(const SingleRecord& r, int s);        // byte 79+s signed, - 50
int ks_freq(const SingleRecord& r, int s);            // byte 83+s signed, - 50

// Wave number (wave_low signed + 128 x wave_high) and its kind letter: 'V'
// for 0 to 203, 'P' for 204 or more and for a negative number.
int wave_number(const SingleRecord& r, int s);
// The wave as the sheet shows it: its number + 1.
int wave_select(const SingleRecord& r, int s);
char wave_kind(const SingleRecord& r, int s);
int source_count(const SingleRecord& r);  // 4 or 2
bool source_in_use(const SingleRecord& r, int s);
// Four characters: '-' for a source not in use, else its wave kind letter.
std::string source_summary(const SingleRecord& r);

// The layout table: every field of the record with its name, byte, bits and
// display value, in the order of the record. A field's value is the one the
// sheet shows, as a number, a switch or a text (the coarse value counted from
// 84 with key track, the names of the switch-like fields); it does not look
// at whether the source is in use.
using Field = RecordField<SingleRecord>;
extern const Field name_field;
// Bytes 10 to 22, one field each or several sharing a byte.
extern const std::span<const Field> patch_fields;
// The fields of each source: source_mute (a bit of byte 22) and the arrays.
extern const std::span<const Field> source_fields;

}  // namespace single
