// Decoding the fields of a multi patch, as tables of stored bytes and the
// values they show.
#include "dumpfile/multi.h"

#include <gtest/gtest.h>

namespace {

using namespace multi;

// Starts from a record of zeros and sets just the given offsets, so every other field reads as its
// zero value. Callers write an offset as a field's base plus the section, 0 to 7: 11 + 5 is
// section 5's byte in the table that begins at 11.
MultiRecord multi_with(std::initializer_list<std::pair<int, std::uint8_t>> bytes) {
    MultiRecord r{};
    for (const auto& [offset, value] : bytes) r[offset] = value;
    return r;
}

TEST(MultiFields, SingleAssignText) {
    // The low six bits pick the single and the top two are ignored. 0xED & 0x3F is 45: 32 or more
    // gives the small i, and the remaining 13 is 8 + 5, so bank B, number 6.
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0, "IA-1"},  {13, "IB-6"}, {31, "ID-8"},   {32, "iA-1"},   {45, "iB-6"},
        {63, "iD-8"}, {64, "IA-1"}, {0x80, "IA-1"}, {0xED, "iB-6"}, {0xFF, "iD-8"},
    };
    for (const auto& [byte, text] : cases) {
        // The cast makes a failure print the byte as a number, since a uint8_t would stream as a
        // character.
        SCOPED_TRACE(int(byte));
        // Section 5 holds the byte; its neighbours are untouched.
        const MultiRecord r = multi_with({{11 + 5, byte}});
        EXPECT_EQ(single_assign_text(r, 5), text);
        EXPECT_EQ(single_assign_text(r, 4), "IA-1");
        EXPECT_EQ(single_assign_text(r, 6), "IA-1");
    }
}

TEST(MultiFields, KeyText) {
    // Octaves begin at -2, so note 60 is 60 / 12 - 2 = 3. The text is five characters wide in
    // every row, also for the negative notes, which have no key name.
    const std::pair<int, const char*> cases[] = {
        {0, " C -2"},  {11, " B -2"}, {12, " C -1"},  {59, " B  2"}, {60, " C  3"},
        {61, " C# 3"}, {70, " A# 3"}, {127, " G  8"}, {-1, "  ???"}, {-128, "  ???"},
    };
    for (const auto& [note, text] : cases) EXPECT_EQ(key_text(note), text) << note;

    // Zone bytes of 128 or more read as negative notes.
    const MultiRecord r = multi_with({{19 + 2, 60}, {27 + 2, 0x80}, {19 + 7, 0xFF}, {27 + 7, 127}});
    EXPECT_EQ(zone_low(r, 2), 60);
    EXPECT_EQ(zone_high(r, 2), -128);
    EXPECT_EQ(zone_low(r, 7), -1);
    EXPECT_EQ(zone_high(r, 7), 127);
}

TEST(MultiFields, PolyAndOutput) {
    struct Case {
        std::uint8_t byte;
        int poly;
        bool off;
        const char* output;
    };
    // The low four bits are poly and bits 4 and 5 the output: 0x23 gives poly 3 and output 2, "L".
    // Bits 6 and 7 change neither, so 0xC2 reads like 0x02.
    const Case cases[] = {
        {0x00, 0, false, "R"},  {0x01, 1, true, "R"},    {0x02, 2, false, "R"},
        {0x0F, 15, false, "R"}, {0x10, 0, false, "L+R"}, {0x23, 3, false, "L"},
        {0x31, 1, true, "???"}, {0x41, 1, true, "R"},    {0xC2, 2, false, "R"},
        {0x81, 1, true, "R"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const MultiRecord r = multi_with({{35 + 3, c.byte}});
        EXPECT_EQ(poly(r, 3), c.poly);
        EXPECT_EQ(section_off(r, 3), c.off);
        EXPECT_EQ(voice_reserve(r, 3), c.poly == 0);
        // Poly 0 is voice reserve and 1 is off, so a voice count is checked only from 2 up, where
        // it is one less than poly: 15 means 14 voices.
        if (c.poly >= 2) {
            EXPECT_EQ(voices(r, 3), c.poly - 1);
        }
        EXPECT_EQ(section_output_name(output(r, 3)), c.output);
        // Section 2's byte is still zero, which means voice reserve and not off.
        EXPECT_FALSE(section_off(r, 2));
    }
}

TEST(MultiFields, ChannelAndVelocitySwitch) {
    struct Case {
        std::uint8_t byte;
        int channel;  // receive_channel + 1
        const char* velocity;
        char summary;
    };
    // The low four bits hold the channel counted from 0, bits 4 and 5 the velocity switch. The
    // summary needs one character per section, so channels 10 to 16 become A to G: 0xCA gives
    // channel 11, "ALL" and 'B'.
    const Case cases[] = {
        {0x00, 1, "ALL", '1'},  {0x08, 9, "ALL", '9'},  {0x09, 10, "ALL", 'A'},
        {0x0F, 16, "ALL", 'G'}, {0x40, 1, "ALL", '1'},  {0x4F, 16, "ALL", 'G'},
        {0x11, 2, "SOFT", '2'}, {0x62, 3, "LOUD", '3'}, {0x30, 1, "???", '1'},
        {0xCA, 11, "ALL", 'B'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const MultiRecord r = multi_with({{43 + 6, c.byte}});
        EXPECT_EQ(receive_channel(r, 6) + 1, c.channel);
        EXPECT_EQ(midi_channel(r, 6), c.channel);
        EXPECT_EQ(velocity_switch_name(velocity_switch(r, 6)), c.velocity);
        EXPECT_EQ(section_summary_char(r, 6), c.summary);
    }
}

// Bit 6 of the poly byte is the play mode's low bit, bit 6 of the channel
// byte its high bit; the poly, output, channel and velocity switch read
// around them. The rows with 0x50, 0x40 and 0x60 are bytes of real multis.
TEST(MultiFields, PlayMode) {
    struct Case {
        std::uint8_t poly_byte, channel_byte;
        int mode;
        const char* name;
        int poly, channel;
        const char* output;
    };
    const Case cases[] = {
        {0x00, 0x00, 0, "Keyboard", 0, 1, "R"},     {0x40, 0x00, 1, "MIDI", 0, 1, "R"},
        {0x00, 0x40, 2, "Both", 0, 1, "R"},         {0x40, 0x40, 3, "???", 0, 1, "R"},
        {0x50, 0x01, 1, "MIDI", 0, 2, "L+R"},       {0x22, 0x60, 2, "Both", 2, 1, "L"},
        {0x27, 0x4F, 2, "Both", 7, 16, "L"},        {0x81, 0x80, 0, "Keyboard", 1, 1, "R"},
        {0xBF, 0xBF, 0, "Keyboard", 15, 16, "???"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.poly_byte) << " " << int(c.channel_byte));
        const MultiRecord r = multi_with({{35 + 4, c.poly_byte}, {43 + 4, c.channel_byte}});
        EXPECT_EQ(play_mode(r, 4), c.mode);
        EXPECT_EQ(play_mode_name(play_mode(r, 4)), c.name);
        EXPECT_EQ(poly(r, 4), c.poly);
        EXPECT_EQ(receive_channel(r, 4) + 1, c.channel);
        EXPECT_EQ(section_output_name(output(r, 4)), c.output);
        EXPECT_EQ(play_mode(r, 3), 0);
        EXPECT_EQ(play_mode(r, 5), 0);
    }
}

TEST(MultiFields, SectionSummary) {
    MultiRecord r{};
    // Gives the sections channels 1, 3, 5 up to 15. Bit 6 is set as well, to show that it does not
    // leak into the channel character.
    for (int s = 0; s < 8; ++s) r[43 + s] = static_cast<std::uint8_t>(0x40 | (s * 2));
    EXPECT_EQ(section_summary(r), "13579BDF");
    r[35 + 1] = 0x01;
    // Poly 1 marks the section off even with the play mode bit set, so its dash replaces the 'D'.
    r[35 + 6] = 0x41;
    EXPECT_EQ(section_summary(r), "1-579B-F");
    for (int s = 0; s < 8; ++s) r[35 + s] = 0x01;
    EXPECT_EQ(section_summary(r), "--------");
}

TEST(MultiFields, ShiftedValues) {
    struct Case {
        std::uint8_t byte;
        int transpose, tune, level, volume;
    };
    // Each byte is read as signed before its shift, and the result may leave the range of a byte:
    // 0x80 is -128, so transpose is -128 - 24 = -152 and volume -128 + 1 = -127.
    const Case cases[] = {
        {0, -24, -50, 0, 1},      {24, 0, -26, 24, 25},           {50, 26, 0, 50, 51},
        {127, 103, 77, 127, 128}, {0x80, -152, -178, -128, -127}, {0xFF, -25, -51, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const MultiRecord r =
            multi_with({{51 + 7, c.byte}, {59 + 7, c.byte}, {67 + 7, c.byte}, {10, c.byte}});
        EXPECT_EQ(transpose(r, 7), c.transpose);
        EXPECT_EQ(tune(r, 7), c.tune);
        EXPECT_EQ(level(r, 7), c.level);
        EXPECT_EQ(multi::volume(r), c.volume);
        EXPECT_EQ(transpose(r, 6), -24);
    }
}

TEST(MultiFields, NameText) {
    MultiRecord r{};
    const char bytes[] = "Multi\0Demo";
    for (int i = 0; i < 10; ++i) r[i] = static_cast<std::uint8_t>(bytes[i]);
    // Offset 10 is the volume byte, right after the ten name bytes, so the 'Z' must not show up in
    // the name.
    r[10] = 'Z';
    EXPECT_EQ(multi::name(r), "Multi");
    // With the zero gone nothing ends the name early, and it must stop by length after ten
    // characters.
    r[5] = ' ';
    EXPECT_EQ(multi::name(r), "Multi Demo");
}

}  // namespace
