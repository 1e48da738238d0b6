#include "tests/support/worked_examples.h"

#include <array>
#include <cstdint>

#include "tests/support/dumps.h"

namespace worked_examples {

SingleRecord demo_brass(std::uint8_t muted_fill) {
    SingleRecord r = dumps::single_named("Demo Brass");
    // Bytes 10 to 22: volume, mode and AM, prs_freq, vibrato depth, prs depth,
    // pitch bend, vibrato speed, shape, curve and wheel, autobend depth, time,
    // vel depth, KS time, source mute.
    const std::uint8_t common[13] = {79, 0x0C, 53, 60, 50, 2, 30, 0x08, 40, 20, 50, 50, 0x04};
    for (int i = 0; i < 13; ++i) r[10 + i] = common[i];
    // From byte 23, sixteen arrays of four bytes, one byte per source: fine,
    // coarse, wave low, flags, envelope level, delay, attack, decay, sustain,
    // release, Vel-Env level, Prs-Env level, KS-Env level, Vel-Env time,
    // KS-Env time, KS freq.
    using Source = std::array<std::uint8_t, 16>;
    Source muted;
    muted.fill(muted_fill);
    muted[3] = 0x7F;
    const Source sources[4] = {
        {50, 84, 10, 0x06, 90, 0, 5, 60, 80, 40, 60, 50, 45, 50, 55, 50},
        {55, 96, 120, 0x3A, 70, 10, 20, 70, 60, 50, 50, 60, 50, 40, 50, 60},
        muted,
        {50, 60, 102, 0x71, 100, 0, 0, 40, 0, 30, 50, 50, 50, 50, 50, 50},
    };
    for (int s = 0; s < 4; ++s)
        for (int field = 0; field < 16; ++field) r[23 + 4 * field + s] = sources[s][field];
    return r;
}

void set_section(MultiRecord& r, int section, const MultiSection& b) {
    const std::uint8_t values[8] = {b.single_assign,    b.zone_low,  b.zone_high, b.poly_output,
                                    b.channel_velocity, b.transpose, b.tune,      b.level};
    for (int array = 0; array < 8; ++array) r[11 + 8 * array + section] = values[array];
}

MultiRecord multi_demo(const MultiSection& off) {
    MultiRecord r = dumps::multi_named("Multi Demo");
    r[10] = 79;
    // Section 0: single IA-1, keys 0 to 59, poly VR, output L+R, channel 1,
    // velocity ALL, transpose 0, tune 0, level 100.
    set_section(r, 0, {0, 0, 59, 0x10, 0x00, 24, 50, 100});
    // Section 1: single iB-6, keys 60 to 127, poly 3, output R, channel 2,
    // velocity LOUD, transpose 12, tune -10, level 80.
    set_section(r, 1, {45, 60, 127, 0x03, 0x21, 36, 40, 80});
    for (int s = 2; s < 8; ++s) set_section(r, s, off);
    return r;
}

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

std::string printed(const std::vector<std::string>& lines) {
    std::string out = "\r\n\r\n\r\n";
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

}  // namespace worked_examples
