// make_examples FOLDER: writes the example dump files into FOLDER.
//
//   demo_brass.syx    one single, "Demo Brass"
//   multi_demo.syx    one multi, "Multi Demo"
//   bank_singles.syx  a bank of 32 singles
//   bank_multis.syx   a bank of 32 multis
//
// Every record is what the instrument sends: the head F0 40 00 function 00 03
// 00 number, the patch data with the checksum as each patch's last byte, and
// the closing byte F7. The files come out the same on every run.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dumpfile/layout.h"
#include "dumpfile/multi.h"
#include "dumpfile/patch_store.h"
#include "dumpfile/single.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t one_patch = 0x20;
constexpr std::uint8_t block = 0x21;
constexpr std::uint8_t closing_byte = 0xF7;

// The last byte of a patch: its checksum.
template <typename Record>
void set_checksum(Record& r) {
    r.back() = computed_checksum(r);
}

template <typename Record>
void set_name(Record& r, const char* name) {
    std::size_t i = 0;
    for (; i < patch_name_length && name[i] != 0; ++i) r[i] = static_cast<std::uint8_t>(name[i]);
    for (; i < patch_name_length; ++i) r[i] = ' ';
}

// A single patch by its fields, as the instrument stores them (the stored
// values, not the shown ones: fine 50 is 0, coarse 84 with key track is 0).
struct SingleFields {
    const char* name;
    int volume;  // 0-99
    int poly_mode, four_sources, am_s1s2, am_s3s4;
    int prs_freq, vibrato_depth, vibrato_prs_depth, pitch_bend, vibrato_speed;
    int vibrato_shape, ks_curve, wheel_speed;
    int autobend_depth, autobend_time, autobend_vel_depth, autobend_ks_time;
    int source_mute;
    struct Source {
        int fine, coarse, wave, key_track, vib_autobend, prs_freq_on, vel_curve;
        int level, delay, attack, decay, sustain, release;
        int vel_env_level, prs_env_level, ks_env_level, vel_env_time, ks_env_time, ks_freq;
    } sources[4];
};

SingleRecord encode(const SingleFields& f) {
    SingleRecord r{};
    set_name(r, f.name);
    using namespace single;
    r[volume_byte] = f.volume;
    r[mode_am_byte] = f.poly_mode | f.four_sources << 2 | f.am_s1s2 << 3 | f.am_s3s4 << 5;
    r[prs_freq_byte] = f.prs_freq;
    r[vibrato_depth_byte] = f.vibrato_depth;
    r[vibrato_prs_depth_byte] = f.vibrato_prs_depth;
    r[pitch_bend_byte] = f.pitch_bend;
    r[vibrato_speed_byte] = f.vibrato_speed;
    r[shape_curve_wheel_byte] = f.vibrato_shape | f.ks_curve << 2 | f.wheel_speed << 5;
    r[autobend_depth_byte] = f.autobend_depth;
    r[autobend_time_byte] = f.autobend_time;
    r[autobend_vel_depth_byte] = f.autobend_vel_depth;
    r[autobend_ks_time_byte] = f.autobend_ks_time;
    r[source_mute_byte] = f.source_mute;
    for (int s = 0; s < source_total; ++s) {
        const SingleFields::Source& v = f.sources[s];
        r[fine_array + s] = v.fine;
        r[coarse_array + s] = v.coarse;
        r[wave_low_array + s] = v.wave & 0x7F;
        r[source_flags_array + s] = v.wave >> 7 | v.key_track << 1 | v.vib_autobend << 2 |
                                    v.prs_freq_on << 3 | v.vel_curve << 4;
        r[env_level_array + s] = v.level;
        r[env_delay_array + s] = v.delay;
        r[env_attack_array + s] = v.attack;
        r[env_decay_array + s] = v.decay;
        r[env_sustain_array + s] = v.sustain;
        r[env_release_array + s] = v.release;
        r[vel_env_level_array + s] = v.vel_env_level;
        r[prs_env_level_array + s] = v.prs_env_level;
        r[ks_env_level_array + s] = v.ks_env_level;
        r[vel_env_time_array + s] = v.vel_env_time;
        r[ks_env_time_array + s] = v.ks_env_time;
        r[ks_freq_array + s] = v.ks_freq;
    }
    set_checksum(r);
    return r;
}

// A multi patch by its sections, as stored.
struct MultiFields {
    const char* name;
    int volume;
    struct Section {
        int single_assign, zone_low, zone_high, poly, output, channel, velocity_switch;
        int transpose, tune, level;
    } sections[8];
};

MultiRecord encode(const MultiFields& f) {
    MultiRecord r{};
    set_name(r, f.name);
    using namespace multi;
    r[volume_byte] = f.volume;
    for (int s = 0; s < section_total; ++s) {
        const MultiFields::Section& v = f.sections[s];
        r[single_assign_array + s] = v.single_assign;
        r[zone_low_array + s] = v.zone_low;
        r[zone_high_array + s] = v.zone_high;
        r[poly_output_array + s] = v.poly | v.output << 4;
        r[channel_velocity_array + s] = v.channel | v.velocity_switch << 4;
        r[transpose_array + s] = v.transpose;
        r[tune_array + s] = v.tune;
        r[level_array + s] = v.level;
    }
    set_checksum(r);
    return r;
}

// The single of the sheet's worked example. S3 is muted; its bytes hold an
// ordinary source all the same.
SingleRecord demo_brass() {
    SingleFields f{};
    f.name = "Demo Brass";
    f.volume = 79;
    f.four_sources = 1;
    f.am_s1s2 = 1;
    f.prs_freq = 53;
    f.vibrato_depth = 60;
    f.vibrato_prs_depth = 50;
    f.pitch_bend = 2;
    f.vibrato_speed = 30;
    f.ks_curve = 2;
    f.autobend_depth = 40;
    f.autobend_time = 20;
    f.autobend_vel_depth = 50;
    f.autobend_ks_time = 50;
    f.source_mute = 0x04;
    // fine, coarse, wave, key track, vib/autobend, PrsFreq, vel curve; the
    // envelope; vel, prs and KS env levels, vel and KS env times, KS freq.
    f.sources[0] = {50, 84, 10, 1, 1, 0, 0, 90, 0, 5, 60, 80, 40, 60, 50, 45, 50, 55, 50};
    f.sources[1] = {55, 96, 120, 1, 0, 1, 3, 70, 10, 20, 70, 60, 50, 50, 60, 50, 40, 50, 60};
    f.sources[2] = {50, 84, 0, 1, 0, 0, 0, 80, 0, 10, 50, 70, 40, 50, 50, 50, 50, 50, 50};
    f.sources[3] = {50, 60, 230, 0, 0, 0, 7, 100, 0, 0, 40, 0, 30, 50, 50, 50, 50, 50, 50};
    return encode(f);
}

// The multi of the sheet's worked example: two sections on, six off.
MultiRecord multi_demo() {
    MultiFields f{"Multi Demo", 79, {}};
    f.sections[0] = {0, 0, 59, 0, 1, 0, 0, 24, 50, 100};
    f.sections[1] = {45, 60, 127, 3, 0, 1, 2, 36, 40, 80};
    for (int s = 2; s < 8; ++s) f.sections[s] = {s, 0, 127, 1, 1, s, 0, 24, 50, 100};
    return encode(f);
}

// A small fixed generator, so the banks are varied yet the same on every run.
struct Dice {
    std::uint32_t state;
    int roll(int low, int high) {
        state = state * 1664525u + 1013904223u;
        return low + static_cast<int>((state >> 16) % static_cast<std::uint32_t>(high - low + 1));
    }
};

// Around the middle (50, shown as 0), by at most `spread`.
int centred(Dice& dice, int spread) {
    return 50 + dice.roll(-spread, spread);
}

const std::array<const char*, 32> single_names = {
    "Brass Sect", "Warm Pad",   "Glass Bell", "Fretless",   "Perc Organ", "Steel Gtr",  "Marimba",
    "Choir Ahh",  "Synth Bass", "Str Ensmbl", "Harpsichrd", "E.Piano",    "Pan Flute",  "Oboe",
    "Sitar",      "Kalimba",    "Vibraphone", "Clavinet",   "Pizzicato",  "French Hrn", "Saw Lead",
    "Sweep Pad",  "Tubular",    "Koto",       "Bottle",     "Timpani",    "Harp Gliss", "Accordion",
    "Muted Tpt",  "Breath Sax", "Space Wind", "Kick+Hat"};

const std::array<const char*, 32> multi_names = {
    "Split Bass", "Piano+Str",  "Orchestra", "Layer Pad",  "Jazz Trio",  "Rock Band",  "Bell Choir",
    "Brass+Sax",  "Velo Piano", "Drum Kit",  "Wind Trio",  "Big Stack",  "Folk Duo",   "Ambient",
    "Funk Split", "Chamber",    "Mallets",   "Film Score", "Organ+Bass", "Soft Layer", "8 Parts",
    "Guitars",    "Lead+Pad",   "Strings 3", "Harp+Flute", "Gamelan",    "Choir+Org",  "Synth Wall",
    "Brass Fall", "Music Box",  "Night Pad", "Multi Kit"};

SingleRecord bank_single(int n) {
    Dice dice{static_cast<std::uint32_t>(0x4B31 + 977 * n)};
    SingleFields f{};
    f.name = single_names[n];
    f.volume = dice.roll(60, 99);
    f.poly_mode = n % 3;
    f.four_sources = n % 4 == 3 ? 0 : 1;  // every fourth patch has two sources
    f.am_s1s2 = n % 6 == 1 ? 1 : n % 6 == 4 ? 2 : 0;
    f.am_s3s4 = f.four_sources != 0 && n % 5 == 2 ? 1 + n % 2 : 0;
    f.prs_freq = centred(dice, 10);
    f.vibrato_depth = centred(dice, 30);
    f.vibrato_prs_depth = centred(dice, 20);
    f.pitch_bend = dice.roll(0, 12);
    f.vibrato_speed = dice.roll(0, 100);
    f.vibrato_shape = dice.roll(0, 3);
    f.ks_curve = dice.roll(0, 7);
    f.wheel_speed = n % 5 == 0 ? 1 : 0;
    f.autobend_depth = centred(dice, 40);
    f.autobend_time = dice.roll(0, 100);
    f.autobend_vel_depth = centred(dice, 25);
    f.autobend_ks_time = centred(dice, 25);
    // Some patches keep a source muted: S2, S4, or S1 and S3.
    f.source_mute = n % 7 == 2 ? 0x02 : n % 7 == 5 ? 0x08 : n % 9 == 4 ? 0x05 : 0x00;
    for (int s = 0; s < 4; ++s) {
        SingleFields::Source& v = f.sources[s];
        v.key_track = n % 8 == 6 && s == 1 ? 0 : 1;
        v.coarse = v.key_track != 0 ? 84 + 12 * dice.roll(-2, 1) : dice.roll(36, 96);
        v.fine = centred(dice, 12);
        v.wave = n % 3 == 2 && s % 2 == 1 ? dice.roll(204, 255) : dice.roll(0, 203);
        v.vib_autobend = dice.roll(0, 1);
        v.prs_freq_on = dice.roll(0, 1);
        v.vel_curve = dice.roll(0, 7);
        v.level = dice.roll(50, 100);
        v.delay = s == 0 ? 0 : dice.roll(0, 30);
        v.attack = dice.roll(0, 80);
        v.decay = dice.roll(20, 100);
        v.sustain = dice.roll(0, 100);
        v.release = dice.roll(10, 90);
        v.vel_env_level = centred(dice, 40);
        v.prs_env_level = centred(dice, 30);
        v.ks_env_level = centred(dice, 30);
        v.vel_env_time = centred(dice, 30);
        v.ks_env_time = centred(dice, 30);
        v.ks_freq = centred(dice, 20);
    }
    return encode(f);
}

MultiRecord bank_multi(int n) {
    Dice dice{static_cast<std::uint32_t>(0x1D0 + 613 * n)};
    MultiFields f{};
    f.name = multi_names[n];
    f.volume = dice.roll(70, 99);
    // The first sections split or layer the keyboard; the rest are off.
    const int on = 2 + n % 7;
    int low = 0;
    for (int s = 0; s < 8; ++s) {
        MultiFields::Section& v = f.sections[s];
        v.single_assign = (n * 7 + s * 11) % 64;
        v.channel = n % 4 == 3 ? (s * 3 + n) % 16 : s < 2 ? 0 : s;
        v.velocity_switch = n % 5 == 1 && s < 2 ? 1 + s : 0;
        v.output = dice.roll(0, 2);
        v.transpose = 24 + 12 * dice.roll(-1, 1);
        v.tune = centred(dice, 8);
        v.level = dice.roll(60, 100);
        if (s >= on) {
            v.poly = 1;
            v.zone_low = 0;
            v.zone_high = 127;
            continue;
        }
        v.poly = s == 0 ? 0 : dice.roll(2, 9);
        if (n % 2 == 0) {  // a split: zones side by side
            v.zone_low = low;
            v.zone_high = s == on - 1 ? 127 : low + 128 / on - 1;
            low = v.zone_high + 1;
        } else {  // a layer over most of the keyboard
            v.zone_low = dice.roll(0, 36);
            v.zone_high = dice.roll(84, 127);
        }
    }
    return encode(f);
}

template <typename Record>
Bytes record(std::uint8_t function, std::uint8_t number, const std::vector<Record>& patches) {
    Bytes out = {0xF0, 0x40, 0x00, function, 0x00, 0x03, 0x00, number};
    for (const Record& p : patches) out.insert(out.end(), p.begin(), p.end());
    out.push_back(closing_byte);
    return out;
}

bool write_file(const std::string& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "%s: could not be written\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];

    std::vector<SingleRecord> singles;
    std::vector<MultiRecord> multis;
    for (int n = 0; n < slot_count; ++n) {
        singles.push_back(bank_single(n));
        multis.push_back(bank_multi(n));
    }

    const bool ok =
        write_file(folder + "/demo_brass.syx", record(one_patch, 0x00, std::vector{demo_brass()})) &
        write_file(folder + "/multi_demo.syx", record(one_patch, 0x40, std::vector{multi_demo()})) &
        write_file(folder + "/bank_singles.syx", record(block, 0x00, singles)) &
        write_file(folder + "/bank_multis.syx", record(block, 0x40, multis));
    return ok ? 0 : 1;
}
