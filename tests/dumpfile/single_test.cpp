// Decoding the fields of a single patch, as tables of stored bytes and the
// values they show.
#include "dumpfile/single.h"

#include <gtest/gtest.h>

namespace {

using namespace single;

// A patch with the given bytes set at their offsets, zero elsewhere.
SingleRecord single_with(std::initializer_list<std::pair<int, std::uint8_t>> bytes) {
    // Pairs are applied in order, so if an offset is given twice the last value stays.
    SingleRecord r{};
    for (const auto& [offset, value] : bytes) r[offset] = value;
    return r;
}

// All four fields share byte 11: bits 0-1 give the poly mode, bit 2 four sources instead of two,
// bits 3-4 the AM of S1 and S2, bits 5-6 that of S3 and S4.
TEST(SingleFields, ModeAndAm) {
    struct Case {
        std::uint8_t mode_am;
        const char* poly;
        bool four;
        const char* am12;
        const char* am34;
    };
    const Case cases[] = {
        {0x0C, "PL1", true, "1->2", "OFF"},   {0x00, "PL1", false, "OFF", "OFF"},
        {0x01, "PL2", false, "OFF", "OFF"},   {0x02, "SOLO", false, "OFF", "OFF"},
        {0x51, "PL2", false, "2->1", "4->3"}, {0x24, "PL1", true, "OFF", "3->4"},
        {0x7F, "???", true, "???", "???"},    {0x8C, "PL1", true, "1->2", "OFF"},
    };
    for (const Case& c : cases) {
        // The cast makes the trace print a number; a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(int(c.mode_am));
        const SingleRecord r = single_with({{11, c.mode_am}});
        EXPECT_EQ(poly_mode_name(poly_mode(r)), c.poly);
        EXPECT_EQ(four_sources(r), c.four);
        EXPECT_EQ(source_count(r), c.four ? 4 : 2);
        EXPECT_EQ(am_s1s2_name(am_s1s2(r)), c.am12);
        EXPECT_EQ(am_s3s4_name(am_s3s4(r)), c.am34);
    }
}

// Byte 17 holds three fields: bits 0-1 index the shape names, bits 2-4 hold the curve less one,
// and the wheel reads SPD as soon as one of bits 5-7 is set.
TEST(SingleFields, ShapeCurveWheel) {
    struct Case {
        std::uint8_t byte;
        const char* shape;
        int ks_curve;
        const char* wheel;
    };
    // 0x1F is 0001 1111: shape 3 (RND), curve 7 + 1 = 8, upper bits clear, so DEP. 0x20, 0x40 and
    // 0x80 each set one upper bit alone, to show that any of the three is enough for SPD.
    const Case cases[] = {
        {0x08, "TRI", 3, "DEP"}, {0x20, "TRI", 1, "SPD"}, {0x40, "TRI", 1, "SPD"},
        {0x60, "TRI", 1, "SPD"}, {0x1F, "RND", 8, "DEP"}, {0x80, "TRI", 1, "SPD"},
        {0x05, "SAW", 2, "DEP"}, {0xE2, "SQR", 1, "SPD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const SingleRecord r = single_with({{17, c.byte}});
        EXPECT_EQ(lfo_shape_names[vibrato_shape(r)], c.shape);
        EXPECT_EQ(ks_curve(r), c.ks_curve);
        EXPECT_EQ(wheel_text(r), c.wheel);
    }
}

// The common bytes take bits 0-6 (pitch bend 0-3), so bit 7 changes nothing.
TEST(SingleFields, CommonValuesIgnoreBit7) {
    struct Field {
        const char* name;
        int offset;
        int (*value)(const SingleRecord&);
        int at_0, at_127;
    };
    const Field fields[] = {
        {"volume", 10, volume, 1, 128},
        {"prs_freq", 12, prs_freq, -50, 77},
        {"vibrato_depth", 13, vibrato_depth, -50, 77},
        {"vibrato_prs_depth", 14, vibrato_prs_depth, -50, 77},
        {"pitch_bend", 15, pitch_bend, 0, 15},
        {"vibrato_speed", 16, vibrato_speed, 0, 127},
        {"autobend_depth", 18, autobend_depth, -50, 77},
        {"autobend_time", 19, autobend_time, 0, 127},
        {"autobend_vel_depth", 20, autobend_vel_depth, -50, 77},
        {"autobend_ks_time", 21, autobend_ks_time, -50, 77},
    };
    // The four stored values check both ends of the range, then the same ends with bit 7 set. A
    // depth is the low seven bits less 50, so 127 and 0xFF both give 77.
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.value(single_with({{f.offset, 0}})), f.at_0);
        EXPECT_EQ(f.value(single_with({{f.offset, 127}})), f.at_127);
        EXPECT_EQ(f.value(single_with({{f.offset, 0x80}})), f.at_0);
        EXPECT_EQ(f.value(single_with({{f.offset, 0xFF}})), f.at_127);
    }
    EXPECT_EQ(volume(single_with({{10, 99}})), 100);
    // Only the low four bits count: 0x12 gives 2, not 18.
    EXPECT_EQ(pitch_bend(single_with({{15, 0x12}})), 2);
}

// The per-source bytes are read whole and signed; source s at offset + s.
TEST(SingleFields, SourceValuesAreSigned) {
    struct Field {
        const char* name;
        int offset;
        int (*value)(const SingleRecord&, int);
        int bias;  // shown as stored value - bias
    };
    // Each field takes four bytes in a row, one per source. The blocks at 27 and 35 are absent
    // here because CoarseByKeyTrack and SourceFlags cover them.
    const Field fields[] = {
        {"fine", 23, fine, 50},
        {"wave_low", 31, wave_low, 0},
        {"env_level", 39, env_level, 0},
        {"env_delay", 43, env_delay, 0},
        {"env_attack", 47, env_attack, 0},
        {"env_decay", 51, env_decay, 0},
        {"env_sustain", 55, env_sustain, 0},
        {"env_release", 59, env_release, 0},
        {"vel_env_level", 63, vel_env_level, 50},
        {"prs_env_level", 67, prs_env_level, 50},
        {"ks_env_level", 71, ks_env_level, 50},
        {"vel_env_time", 75, vel_env_time, 50},
        {"ks_env_time", 79, ks_env_time, 50},
        {"ks_freq", 83, ks_freq, 50},
    };
    for (const Field& f : fields) {
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(testing::Message() << f.name << " S" << s + 1);
            // The four sources get different bytes, so a reader that takes a neighbour's byte
            // fails. For s = 3 the offsets wrap within the block: S4 holds 0x80, S1 127, S2 0xFF
            // and S3 stays zero.
            const SingleRecord r = single_with({{f.offset + s, 0x80},
                                                {f.offset + (s + 1) % 4, 127},
                                                {f.offset + (s + 2) % 4, 0xFF}});
            // The bias is taken off as an int, with no wrap to eight bits: with a bias of 50, 0x80
            // gives -178.
            EXPECT_EQ(f.value(r, s), -128 - f.bias);
            EXPECT_EQ(f.value(r, (s + 1) % 4), 127 - f.bias);
            EXPECT_EQ(f.value(r, (s + 2) % 4), -1 - f.bias);
            EXPECT_EQ(f.value(r, (s + 3) % 4), 0 - f.bias);
        }
    }
}

TEST(SingleFields, SourceFlags) {
    struct Case {
        std::uint8_t flags;
        int wave_high;
        bool key_track, vib_autobend, prs_freq_on;
        int vel_curve;
    };
    // Bit 0 is the wave's high bit, bit 1 key track, bit 2 vib_autobend, bit 3 prs_freq_on, and
    // bits 4-6 the curve less one. 0x3A is 0011 1010: bits 1 and 3 set, curve 3 + 1 = 4. Bit 7
    // alone changes nothing.
    const Case cases[] = {
        {0x00, 0, false, false, false, 1}, {0x06, 0, true, true, false, 1},
        {0x3A, 0, true, false, true, 4},   {0x71, 1, false, false, false, 8},
        {0x7F, 1, true, true, true, 8},    {0x80, 0, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        const SingleRecord r = single_with({{35 + 2, c.flags}});
        EXPECT_EQ(wave_high(r, 2), c.wave_high);
        EXPECT_EQ(key_track(r, 2), c.key_track);
        EXPECT_EQ(vib_autobend(r, 2), c.vib_autobend);
        EXPECT_EQ(prs_freq_on(r, 2), c.prs_freq_on);
        EXPECT_EQ(vel_curve(r, 2), c.vel_curve);
        // S2's flag byte is still zero, so its curve stays at 1 whatever S3 holds.
        EXPECT_EQ(vel_curve(r, 1), 1);
    }
}

TEST(SingleFields, CoarseByKeyTrack) {
    struct Case {
        std::uint8_t coarse, flags;
        int shown;
    };
    // With key track on (flag 0x02) the shown value is the signed byte less 84, so 72 shows as
    // -12; with it off the byte shows as it is. 0x80 is -128 and gives -212 with key track.
    const Case cases[] = {
        {84, 0x02, 0},  {84, 0x00, 84},   {72, 0x02, -12},    {96, 0x02, 12},
        {0, 0x02, -84}, {127, 0x00, 127}, {0x80, 0x00, -128}, {0x80, 0x02, -212},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.coarse) << " flags " << int(c.flags));
        const SingleRecord r = single_with({{27 + 1, c.coarse}, {35 + 1, c.flags}});
        // The raw value must not depend on the key track flag; only the shown one does.
        EXPECT_EQ(coarse(r, 1), static_cast<std::int8_t>(c.coarse));
        EXPECT_EQ(coarse_text_value(r, 1), c.shown);
    }
}

TEST(SingleFields, WaveNumberAndKind) {
    struct Case {
        std::uint8_t wave_low, flags;
        int number;
        char kind;
    };
    // The number is the signed low byte plus 128 if flag bit 0 is set: 75 + 128 = 203, and 0xFF
    // with the bit gives -1 + 128 = 127. Kind V ends at 203 and P starts at 204; negative numbers
    // are P as well. Flags 0x71 show that the curve bits do not leak into the number.
    const Case cases[] = {
        {0, 0x00, 0, 'V'},       {10, 0x00, 10, 'V'},   {75, 0x01, 203, 'V'},
        {76, 0x01, 204, 'P'},    {127, 0x01, 255, 'P'}, {102, 0x71, 230, 'P'},
        {0x80, 0x00, -128, 'P'}, {0xFF, 0x00, -1, 'P'}, {0xFF, 0x01, 127, 'V'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.wave_low) << " flags " << int(c.flags));
        const SingleRecord r = single_with({{31 + 3, c.wave_low}, {35 + 3, c.flags}});
        EXPECT_EQ(wave_number(r, 3), c.number);
        EXPECT_EQ(wave_select(r, 3), c.number + 1) << "as the sheet shows it";
        EXPECT_EQ(wave_kind(r, 3), c.kind);
    }
}

// Sources S3 and S4 hold waves of kind P, S1 and S2 of kind V.
TEST(SingleFields, SourcesInUseAndSummary) {
    struct Case {
        std::uint8_t mode_am, mute;
        const char* summary;
    };
    // A set mute bit silences its source, bit 0 for S1 up to bit 3 for S4: 0x09 leaves "-VP-".
    // Bits 4-7 are ignored. With bit 2 of the mode byte clear, as in 0x7B, S3 and S4 show "-"
    // whatever their mute bits.
    const Case cases[] = {
        {0x04, 0x00, "VVPP"}, {0x04, 0x02, "V-PP"}, {0x04, 0x0F, "----"},
        {0x04, 0xF0, "VVPP"}, {0x04, 0x09, "-VP-"}, {0x00, 0x00, "VV--"},
        {0x00, 0x0C, "VV--"}, {0x00, 0x01, "-V--"}, {0x7B, 0x00, "VV--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode_am) << " mute " << int(c.mute));
        // With their high bits set, S3 and S4 have wave numbers 228 and 248, both past 203 and so
        // P; S1 and S2 stay at wave 0, a V.
        const SingleRecord r = single_with({{11, c.mode_am},
                                            {22, c.mute},
                                            {31 + 2, 100},
                                            {31 + 3, 120},
                                            {35 + 2, 0x01},
                                            {35 + 3, 0x01}});
        EXPECT_EQ(source_summary(r), c.summary);
        for (int s = 0; s < 4; ++s) EXPECT_EQ(source_in_use(r, s), c.summary[s] != '-') << s;
    }
}

TEST(SingleFields, NameText) {
    SingleRecord r{};
    struct Case {
        std::string bytes;  // ten bytes
        std::string name;
    };
    // A name ends at its first zero byte, while trailing spaces, control bytes and bytes above
    // 0x7F are kept. Rows with a zero byte need the explicit length 10, since a plain literal
    // would stop at the zero and leave fewer than ten bytes for the loop below to read.
    const Case cases[] = {
        {"Demo Brass", "Demo Brass"},
        {"Pad       ", "Pad       "},
        {std::string("AB\0CDEFGHI", 10), "AB"},
        {std::string("\0BCDEFGHIJ", 10), ""},
        {"\xB0\x1B[2J\x7F\xFF xy", "\xB0\x1B[2J\x7F\xFF xy"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 10; ++i) r[i] = static_cast<std::uint8_t>(c.bytes[i]);
        // A nonzero byte here exposes a read past the tenth one: "Demo Brass" would come out as
        // "Demo BrassZ".
        r[10] = 'Z';  // the byte after the name is not part of it
        EXPECT_EQ(single::name(r), c.name);
    }
}

}  // namespace
