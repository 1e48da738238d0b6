/*
 * Builds two patches byte by byte and holds, as separate literal text, the sheets they should
 * give. The sheets are not computed from the records, so a changed byte needs its sheet line
 * changed by hand. Both builders start from a named record, overwrite its fields and set the
 * checksum last. The sheet lines can then go through the print framing to give the bytes expected
 * in a file.
 */
#include "tests/support/demo_patches.h"

#include <array>
#include <cstdint>

#include "dumpfile/multi.h"
#include "dumpfile/single.h"
#include "tests/support/dumps.h"

namespace demo_patches {

// Many bytes are stored off by a fixed amount from what the sheet shows: volume 79 reads 80, and
// values centred on 50 read as differences, so vibrato depth 60 is 10 and autobend depth 40 is
// -10.
SingleRecord demo_brass(std::uint8_t muted_fill) {
    using namespace single;
    SingleRecord r = dumps::single_named("Demo Brass");
    r[volume_byte] = 79;
    r[mode_am_byte] = 0x0C;  // PL1, four sources, AM 1->2, AM 3->4 off
    r[prs_freq_byte] = 53;
    r[vibrato_depth_byte] = 60;
    r[vibrato_prs_depth_byte] = 50;
    r[pitch_bend_byte] = 2;
    r[vibrato_speed_byte] = 30;
    r[shape_curve_wheel_byte] = 0x08;  // TRI, KS curve 3, wheel DEP
    r[autobend_depth_byte] = 40;
    r[autobend_time_byte] = 20;
    r[autobend_vel_depth_byte] = 50;
    r[autobend_ks_time_byte] = 50;
    r[source_mute_byte] = 0x04;  // S3
    // A source's byte in each of the sixteen per-source arrays, in the
    // record's order: fine, coarse, wave low, flags, envelope level, delay,
    // attack, decay, sustain, release, Vel-Env level, Prs-Env level, KS-Env
    // level, Vel-Env time, KS-Env time, KS freq.
    using Source = std::array<std::uint8_t, source_arrays.size()>;
    Source muted;
    muted.fill(muted_fill);
    // Set after the fill, so the caller's fill value never reaches the flags.
    muted[3] = 0x7F;  // the flags: every switch on, wave high set
    // With key track on, coarse is shown less 84, so S2's 96 reads 12; S4 has it off and its 60 is
    // shown as it is. S4's wave has the high bit set: 102 + 128, counted from 1, reads 231.
    const Source sources[source_total] = {
        {50, 84, 10, 0x06, 90, 0, 5, 60, 80, 40, 60, 50, 45, 50, 55, 50},
        {55, 96, 120, 0x3A, 70, 10, 20, 70, 60, 50, 50, 60, 50, 40, 50, 60},
        muted,
        {50, 60, 102, 0x71, 100, 0, 0, 40, 0, 30, 50, 50, 50, 50, 50, 50},
    };
    // The table goes by source but the record by parameter, with the sources' bytes side by side
    // in each array. S2's coarse (s = 1, a = 1) lands at source_arrays[1] + 1.
    for (int s = 0; s < source_total; ++s)
        for (std::size_t a = 0; a < source_arrays.size(); ++a)
            r[source_arrays[a] + s] = sources[s][a];
    // Has to follow the last field written, or the sum would not cover the bytes set above.
    r.back() = computed_checksum(r);
    return r;
}

// The section must be 0 to 7, as nothing checks it and a larger one would write into other fields.
// The checksum is left as it was, so a caller that needs it right computes it after its last
// section.
void set_section(MultiRecord& r, int section, const MultiSection& b) {
    using namespace multi;
    r[single_assign_array + section] = b.single_assign;
    r[zone_low_array + section] = b.zone_low;
    r[zone_high_array + section] = b.zone_high;
    r[poly_output_array + section] = b.poly_output;
    r[channel_velocity_array + section] = b.channel_velocity;
    r[transpose_array + section] = b.transpose;
    r[tune_array + section] = b.tune;
    r[level_array + section] = b.level;
}

// Packed bytes hold two values: 0x21 is channel 1, shown as 2, with velocity 2, LOUD. Transpose is
// centred on 24 and tune on 50, so 36 and 40 read 12 and -10. The stored poly 3 is shown as 2.
MultiRecord multi_demo(const MultiSection& off) {
    MultiRecord r = dumps::multi_named("Multi Demo");
    r[multi::volume_byte] = 79;
    // Section 0: single IA-1, keys 0 to 59, poly VR, output L+R, channel 1,
    // velocity ALL, transpose 0, tune 0, level 100.
    set_section(r, 0, {0, 0, 59, 0x10, 0x00, 24, 50, 100});
    // Section 1: single iB-6, keys 60 to 127, poly 3, output R, channel 2,
    // velocity LOUD, transpose 12, tune -10, level 80.
    set_section(r, 1, {45, 60, 127, 0x03, 0x21, 36, 40, 80});
    for (int s = 2; s < multi::section_total; ++s) set_section(r, s, off);
    r.back() = computed_checksum(r);
    return r;
}

// S3 is muted, so its columns stay blank and its letter is a dash.
const std::vector<std::string>& demo_brass_sheet() {
    static const std::vector<std::string> lines = {
        "Demo Brass   Volume   80   Sources  VV-P",
        "",
        "Vibrato   Depth       10   Speed       30   Shape      TRI   PrsDepth     0",
        "          Wheel      DEP",
        "AutoBend  Depth      -10   Time        20   Vel-Depth    0   KS-Time      0",
        "          PrsFreq      3   Pitch Bend   2   KS Curve     3   Poly Mode  PL1",
        "",
        "                      S1   S2   S3   S4                   S1   S2   S3   S4",
        "Freq  Coarse (Fix)     0   12        60   Fine             0    5         0",
        "      Key Track       ON   ON       OFF   Vib/AutoBend    ON  OFF       OFF",
        "      PrsFreq        OFF   ON       OFF   KS-Freq          0   10         0",
        "",
        "Wave  Wave Select     11  121       231   AM S1.S2      1->2 1->2          ",
        "      AM S3.S4                      OFF",
        "",
        "Env   Level           90   70       100   Delay            0   10         0",
        "      Attack           5   20         0   Decay           60   70        40",
        "      Sustain         80   60         0   Release         40   50        30",
        "      Vel Curve        1    4         8   Vel-Env Lev     10    0         0",
        "      Prs-Env Lev      0   10         0   KS-Env Lev      -5    0         0",
        "      Vel-Env Time     0  -10         0   KS-Env Time      5    0         0",
    };
    return lines;
}

// Rows with columns are 59 characters wide, a 19-character label and eight cells of 5, so the six
// sections that are off leave 30 blanks.
const std::vector<std::string>& multi_demo_sheet() {
    static const std::vector<std::string> lines = {
        "Multi Demo   Volume   80   Sections  12------",
        "",
        "Win 1 Sngl Assign   IA-1 iB-6                              ",
        "",
        "Win 2 Zone Lo       C -2 C  3                              ",
        "      Zone Hi       B  2 G  8                              ",
        "      Velocity SW    ALL LOUD                              ",
        "",
        "Win 3 Poly            VR    2                              ",
        "      Rcv Ch           1    2                              ",
        "",
        "Win 4 Transpose        0   12                              ",
        "      Tune             0  -10                              ",
        "      Level          100   80                              ",
        "      Output         L+R    R                              ",
        "",
    };
    return lines;
}

// An empty line still gives its own line end, so the 21 lines of Demo Brass come out as 24 line
// ends.
std::string printed(const std::vector<std::string>& lines) {
    std::string out = "\r\n\r\n\r\n";
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

}  // namespace demo_patches
