#include "tests/support/worked_examples.h"

#include <array>
#include <cstdint>

#include "tests/support/dumps.h"

namespace worked_examples {

SingleRecord demo_brass() {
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
    const Source sources[4] = {
        {50, 84, 10, 0x06, 90, 0, 5, 60, 80, 40, 60, 50, 45, 50, 55, 50},
        {55, 96, 120, 0x3A, 70, 10, 20, 70, 60, 50, 50, 60, 50, 40, 50, 60},
        {99, 99, 99, 0x7F, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99},
        {50, 60, 102, 0x71, 100, 0, 0, 40, 0, 30, 50, 50, 50, 50, 50, 50},
    };
    for (int s = 0; s < 4; ++s)
        for (int field = 0; field < 16; ++field) r[23 + 4 * field + s] = sources[s][field];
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
