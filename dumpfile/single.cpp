// Decoding the fields of a single patch: one function per field, each taking
// only the bits of its byte. Fields read "signed" take the whole byte as a
// signed 8-bit value.
#include "dumpfile/single.h"

#include <cstddef>

namespace single {

namespace {

// Name tables. A two-bit field can hold 3, which the instrument never sends:
// it shows as "???".
constexpr std::array<std::string_view, 4> poly_mode_names = {"PL1", "PL2", "SOLO", "???"};
constexpr std::array<std::string_view, 4> am_s1s2_names = {"OFF", "1->2", "2->1", "???"};
constexpr std::array<std::string_view, 4> am_s3s4_names = {"OFF", "3->4", "4->3", "???"};

// Bits `first` and up, `count` of them, of byte `offset`.
int bits(const SingleRecord& r, int offset, int first, int count) {
    return (r[offset] >> first) & ((1 << count) - 1);
}

// The byte of source s in a per-source array, read signed.
int signed_byte(const SingleRecord& r, int array, int s) {
    return static_cast<std::int8_t>(r[array + s]);
}

}  // namespace

std::string_view poly_mode_name(int poly_mode) {
    return poly_mode_names[poly_mode & 3];
}
std::string_view am_s1s2_name(int am_s1s2) {
    return am_s1s2_names[am_s1s2 & 3];
}
std::string_view am_s3s4_name(int am_s3s4) {
    return am_s3s4_names[am_s3s4 & 3];
}

// Byte 10 bits 0-6, shown + 1.
int volume(const SingleRecord& r) {
    return bits(r, volume_byte, 0, 7) + 1;
}
// Byte 11 bits 0-1.
int poly_mode(const SingleRecord& r) {
    return bits(r, mode_am_byte, 0, 2);
}
// Byte 11 bit 2.
bool four_sources(const SingleRecord& r) {
    return bits(r, mode_am_byte, 2, 1) != 0;
}
// Byte 11 bits 3-4.
int am_s1s2(const SingleRecord& r) {
    return bits(r, mode_am_byte, 3, 2);
}
// Byte 11 bits 5-6.
int am_s3s4(const SingleRecord& r) {
    return bits(r, mode_am_byte, 5, 2);
}
// Byte 12 bits 0-6, shown - 50.
int prs_freq(const SingleRecord& r) {
    return bits(r, prs_freq_byte, 0, 7) - 50;
}
// Byte 13 bits 0-6, shown - 50.
int vibrato_depth(const SingleRecord& r) {
    return bits(r, vibrato_depth_byte, 0, 7) - 50;
}
// Byte 14 bits 0-6, shown - 50.
int vibrato_prs_depth(const SingleRecord& r) {
    return bits(r, vibrato_prs_depth_byte, 0, 7) - 50;
}
// Byte 15 bits 0-3.
int pitch_bend(const SingleRecord& r) {
    return bits(r, pitch_bend_byte, 0, 4);
}
// Byte 16 bits 0-6.
int vibrato_speed(const SingleRecord& r) {
    return bits(r, vibrato_speed_byte, 0, 7);
}
// Byte 17 bits 0-1.
int vibrato_shape(const SingleRecord& r) {
    return bits(r, shape_curve_wheel_byte, 0, 2);
}
// Byte 17 bits 2-4, shown + 1.
int ks_curve(const SingleRecord& r) {
    return bits(r, shape_curve_wheel_byte, 2, 3) + 1;
}
// Byte 17 bits 5-7.
int wheel_assign(const SingleRecord& r) {
    return bits(r, shape_curve_wheel_byte, 5, 3);
}
// The wheel moves the vibrato depth when all three bits are clear, else its speed.
std::string_view wheel_text(const SingleRecord& r) {
    return wheel_assign(r) == 0 ? "DEP" : "SPD";
}
// Byte 18 bits 0-6, shown - 50.
int autobend_depth(const SingleRecord& r) {
    return bits(r, autobend_depth_byte, 0, 7) - 50;
}
// Byte 19 bits 0-6.
int autobend_time(const SingleRecord& r) {
    return bits(r, autobend_time_byte, 0, 7);
}
// Byte 20 bits 0-6, shown - 50.
int autobend_vel_depth(const SingleRecord& r) {
    return bits(r, autobend_vel_depth_byte, 0, 7) - 50;
}
// Byte 21 bits 0-6, shown - 50.
int autobend_ks_time(const SingleRecord& r) {
    return bits(r, autobend_ks_time_byte, 0, 7) - 50;
}
// Byte 22 bit s (bits 4-7 are not used).
bool source_muted(const SingleRecord& r, int s) {
    return bits(r, source_mute_byte, s, 1) != 0;
}

// Byte 23+s signed, shown - 50.
int fine(const SingleRecord& r, int s) {
    return signed_byte(r, fine_array, s) - 50;
}
// Byte 27+s signed, as stored.
int coarse(const SingleRecord& r, int s) {
    return signed_byte(r, coarse_array, s);
}
// With key track the coarse value counts from 84 (84 shows as 0); without, it
// is a fixed value shown as stored.
int coarse_text_value(const SingleRecord& r, int s) {
    return key_track(r, s) ? coarse(r, s) - 84 : coarse(r, s);
}
// Byte 31+s signed.
int wave_low(const SingleRecord& r, int s) {
    return signed_byte(r, wave_low_array, s);
}
// Byte 35+s bit 0.
int wave_high(const SingleRecord& r, int s) {
    return bits(r, source_flags_array + s, 0, 1);
}
// Byte 35+s bit 1.
bool key_track(const SingleRecord& r, int s) {
    return bits(r, source_flags_array + s, 1, 1) != 0;
}
// Byte 35+s bit 2.
bool vib_autobend(const SingleRecord& r, int s) {
    return bits(r, source_flags_array + s, 2, 1) != 0;
}
// Byte 35+s bit 3.
bool prs_freq_on(const SingleRecord& r, int s) {
    return bits(r, source_flags_array + s, 3, 1) != 0;
}
// Byte 35+s bits 4-6, shown + 1.
int vel_curve(const SingleRecord& r, int s) {
    return bits(r, source_flags_array + s, 4, 3) + 1;
}
// Byte 39+s signed.
int env_level(const SingleRecord& r, int s) {
    return signed_byte(r, env_level_array, s);
}
// Byte 43+s signed.
int env_delay(const SingleRecord& r, int s) {
    return signed_byte(r, env_delay_array, s);
}
// Byte 47+s signed.
int env_attack(const SingleRecord& r, int s) {
    return signed_byte(r, env_attack_array, s);
}
// Byte 51+s signed.
int env_decay(const SingleRecord& r, int s) {
    return signed_byte(r, env_decay_array, s);
}
// Byte 55+s signed.
int env_sustain(const SingleRecord& r, int s) {
    return signed_byte(r, env_sustain_array, s);
}
// Byte 59+s signed.
int env_release(const SingleRecord& r, int s) {
    return signed_byte(r, env_release_array, s);
}
// Byte 63+s signed, shown - 50.
int vel_env_level(const SingleRecord& r, int s) {
    return signed_byte(r, vel_env_level_array, s) - 50;
}
// Byte 67+s signed, shown - 50.
int prs_env_level(const SingleRecord& r, int s) {
    return signed_byte(r, prs_env_level_array, s) - 50;
}
// Byte 71+s signed, shown - 50.
int ks_env_level(const SingleRecord& r, int s) {
    return signed_byte(r, ks_env_level_array, s) - 50;
}
// Byte 75+s signed, shown - 50.
int vel_env_time(const SingleRecord& r, int s) {
    return signed_byte(r, vel_env_time_array, s) - 50;
}
// Byte 79+s signed, shown - 50.
int ks_env_time(const SingleRecord& r, int s) {
    return signed_byte(r, ks_env_time_array, s) - 50;
}
// Byte 83+s signed, shown - 50.
int ks_freq(const SingleRecord& r, int s) {
    return signed_byte(r, ks_freq_array, s) - 50;
}

// wave_low (signed) + 128 for wave_high: 0 to 255 for what the instrument sends.
int wave_number(const SingleRecord& r, int s) {
    return wave_low(r, s) + 128 * wave_high(r, s);
}

int wave_select(const SingleRecord& r, int s) {
    return wave_number(r, s) + 1;
}

// Waves 0 to 203 are the instrument's own ("V"); from 204 on, and anything
// negative, "P".
char wave_kind(const SingleRecord& r, int s) {
    const int wave = wave_number(r, s);
    return wave >= 0 && wave <= 203 ? 'V' : 'P';
}

int source_count(const SingleRecord& r) {
    return four_sources(r) ? 4 : 2;
}

// In use: one of the patch's sources and not muted. With two sources the
// mute bits of S3 and S4 do not count.
bool source_in_use(const SingleRecord& r, int s) {
    return s >= 0 && s < source_count(r) && !source_muted(r, s);
}

std::string source_summary(const SingleRecord& r) {
    std::string summary(4, '-');
    for (int s = 0; s < 4; ++s)
        if (source_in_use(r, s)) summary[s] = wave_kind(r, s);
    return summary;
}

namespace {

constexpr Field patch_field_table[] = {
    {"volume", volume_byte, Repeat::none, field_bits(0, 6), shown<volume>, volume_range},
    {"poly_mode", mode_am_byte, Repeat::none, field_bits(0, 1), named<poly_mode, poly_mode_names>,
     field_range(0, 2, "PL1", "SOLO")},
    {"four_sources", mode_am_byte, Repeat::none, field_bits(2, 2), shown<four_sources>},
    {"am_s1s2", mode_am_byte, Repeat::none, field_bits(3, 4), named<am_s1s2, am_s1s2_names>,
     field_range(0, 2, "OFF", "2->1")},
    {"am_s3s4", mode_am_byte, Repeat::none, field_bits(5, 6), named<am_s3s4, am_s3s4_names>,
     field_range(0, 2, "OFF", "4->3")},
    {"prs_freq", prs_freq_byte, Repeat::none, field_bits(0, 6), shown<prs_freq>, centred},
    {"vibrato_depth", vibrato_depth_byte, Repeat::none, field_bits(0, 6), shown<vibrato_depth>,
     centred},
    {"vibrato_prs_depth", vibrato_prs_depth_byte, Repeat::none, field_bits(0, 6),
     shown<vibrato_prs_depth>, centred},
    {"pitch_bend", pitch_bend_byte, Repeat::none, field_bits(0, 3), shown<pitch_bend>,
     whole_byte_range(0, 12, "0", "12")},
    {"vibrato_speed", vibrato_speed_byte, Repeat::none, field_bits(0, 6), shown<vibrato_speed>,
     zero_to_100},
    {"vibrato_shape", shape_curve_wheel_byte, Repeat::none, field_bits(0, 1),
     named<vibrato_shape, lfo_shape_names>},
    {"ks_curve", shape_curve_wheel_byte, Repeat::none, field_bits(2, 4), shown<ks_curve>},
    {"wheel_assign", shape_curve_wheel_byte, Repeat::none, field_bits(5, 7), shown<wheel_text>,
     field_range(0, 1, "DEP", "SPD")},
    {"autobend_depth", autobend_depth_byte, Repeat::none, field_bits(0, 6), shown<autobend_depth>,
     centred},
    {"autobend_time", autobend_time_byte, Repeat::none, field_bits(0, 6), shown<autobend_time>,
     zero_to_100},
    {"autobend_vel_depth", autobend_vel_depth_byte, Repeat::none, field_bits(0, 6),
     shown<autobend_vel_depth>, centred},
    {"autobend_ks_time", autobend_ks_time_byte, Repeat::none, field_bits(0, 6),
     shown<autobend_ks_time>, centred},
};

constexpr Field source_field_table[] = {
    {"source_mute", source_mute_byte, Repeat::bit, field_bits(0, 0), shown<source_muted>},
    {"fine", fine_array, Repeat::byte, whole_signed_byte, shown<fine>, centred},
    {"coarse", coarse_array, Repeat::byte, whole_signed_byte, shown<coarse_text_value>,
     field_range(60, 108, "-24", "24"), key_track},
    {"wave_low", wave_low_array, Repeat::byte, whole_signed_byte, shown<wave_low>},
    {"wave_high", source_flags_array, Repeat::byte, field_bits(0, 0), shown<wave_high>},
    {"key_track", source_flags_array, Repeat::byte, field_bits(1, 1),
     named<key_track, off_on_names>},
    {"vib_autobend", source_flags_array, Repeat::byte, field_bits(2, 2),
     named<vib_autobend, off_on_names>},
    {"prs_freq_on", source_flags_array, Repeat::byte, field_bits(3, 3),
     named<prs_freq_on, off_on_names>},
    {"vel_curve", source_flags_array, Repeat::byte, field_bits(4, 6), shown<vel_curve>},
    {"env_level", env_level_array, Repeat::byte, whole_signed_byte, shown<env_level>, zero_to_100},
    {"env_delay", env_delay_array, Repeat::byte, whole_signed_byte, shown<env_delay>, zero_to_100},
    {"env_attack", env_attack_array, Repeat::byte, whole_signed_byte, shown<env_attack>,
     zero_to_100},
    {"env_decay", env_decay_array, Repeat::byte, whole_signed_byte, shown<env_decay>, zero_to_100},
    {"env_sustain", env_sustain_array, Repeat::byte, whole_signed_byte, shown<env_sustain>,
     zero_to_100},
    {"env_release", env_release_array, Repeat::byte, whole_signed_byte, shown<env_release>,
     zero_to_100},
    {"vel_env_level", vel_env_level_array, Repeat::byte, whole_signed_byte, shown<vel_env_level>,
     centred},
    {"prs_env_level", prs_env_level_array, Repeat::byte, whole_signed_byte, shown<prs_env_level>,
     centred},
    {"ks_env_level", ks_env_level_array, Repeat::byte, whole_signed_byte, shown<ks_env_level>,
     centred},
    {"vel_env_time", vel_env_time_array, Repeat::byte, whole_signed_byte, shown<vel_env_time>,
     centred},
    {"ks_env_time", ks_env_time_array, Repeat::byte, whole_signed_byte, shown<ks_env_time>,
     centred},
    {"ks_freq", ks_freq_array, Repeat::byte, whole_signed_byte, shown<ks_freq>, centred},
};

}  // namespace

constexpr Field name_field = name_row<SingleRecord>;
constexpr std::span<const Field> patch_fields = patch_field_table;
constexpr std::span<const Field> source_fields = source_field_table;

}  // namespace single
