// The layout tables of the single and multi records: every field at its known
// byte and bits, in the order the data writers list them, and each field's
// display value read from exactly those bits.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dumpfile/multi.h"
#include "dumpfile/single.h"

namespace {

using namespace std::string_literals;

// A field as the record's description gives it: name, byte (of source or
// section 0), how it repeats, first and last bit, read signed.
struct Known {
    // The length is left out, since every field in the tables is one byte long; the ten-byte name
    // is checked on its own.
    const char* name;
    int offset;
    Repeat repeat;
    int first, last;
    bool is_signed;
};

// Short names for the rows below. A per_byte field of source or section s is at offset + s with
// the same bits; a per_bit field stays in its byte and moves up s bits, so the mute of S3 is bit 2
// of byte 22.
constexpr Repeat once = Repeat::none;
constexpr Repeat per_byte = Repeat::byte;
constexpr Repeat per_bit = Repeat::bit;

// Compares row by row, so a field that is moved, added or left out fails as well as one with wrong
// bits. The size check comes first because the loop indexes the table by the length of the known
// list. When it fails it leaves only this helper, and the calling test goes on.
template <typename Record>
void expect_fields(std::span<const RecordField<Record>> table, std::vector<Known> known) {
    ASSERT_EQ(table.size(), known.size());
    for (std::size_t i = 0; i < known.size(); ++i) {
        const RecordField<Record>& f = table[i];
        const Known& k = known[i];
        SCOPED_TRACE(k.name);
        EXPECT_EQ(f.name, k.name);
        EXPECT_EQ(f.offset, k.offset);
        EXPECT_EQ(f.repeat, k.repeat);
        EXPECT_EQ(f.bits.first, k.first);
        EXPECT_EQ(f.bits.last, k.last);
        EXPECT_EQ(f.bits.is_signed, k.is_signed);
        EXPECT_EQ(f.length, 1);
    }
}

// Several fields share a byte, and their bits must not overlap. Byte 17, for example, is split
// into the vibrato shape in bits 0 to 1, the KS curve in bits 2 to 4 and the wheel assignment in
// bits 5 to 7.
TEST(Layout, SingleFieldsAtTheirBytes) {
    EXPECT_EQ(single::name_field.name, "name");
    EXPECT_EQ(single::name_field.offset, 0);
    EXPECT_EQ(single::name_field.length, 10);
    expect_fields(single::patch_fields, {
                                            {"volume", 10, once, 0, 6, false},
                                            {"poly_mode", 11, once, 0, 1, false},
                                            {"four_sources", 11, once, 2, 2, false},
                                            {"am_s1s2", 11, once, 3, 4, false},
                                            {"am_s3s4", 11, once, 5, 6, false},
                                            {"prs_freq", 12, once, 0, 6, false},
                                            {"vibrato_depth", 13, once, 0, 6, false},
                                            {"vibrato_prs_depth", 14, once, 0, 6, false},
                                            {"pitch_bend", 15, once, 0, 3, false},
                                            {"vibrato_speed", 16, once, 0, 6, false},
                                            {"vibrato_shape", 17, once, 0, 1, false},
                                            {"ks_curve", 17, once, 2, 4, false},
                                            {"wheel_assign", 17, once, 5, 7, false},
                                            {"autobend_depth", 18, once, 0, 6, false},
                                            {"autobend_time", 19, once, 0, 6, false},
                                            {"autobend_vel_depth", 20, once, 0, 6, false},
                                            {"autobend_ks_time", 21, once, 0, 6, false},
                                        });
    // The offsets are those of S1. Apart from the mute bits, which share byte 22, each field has
    // four bytes in a row, one for each source. The five fields at 35 divide one such byte among
    // them.
    expect_fields(single::source_fields, {
                                             {"source_mute", 22, per_bit, 0, 0, false},
                                             {"fine", 23, per_byte, 0, 7, true},
                                             {"coarse", 27, per_byte, 0, 7, true},
                                             {"wave_low", 31, per_byte, 0, 7, true},
                                             {"wave_high", 35, per_byte, 0, 0, false},
                                             {"key_track", 35, per_byte, 1, 1, false},
                                             {"vib_autobend", 35, per_byte, 2, 2, false},
                                             {"prs_freq_on", 35, per_byte, 3, 3, false},
                                             {"vel_curve", 35, per_byte, 4, 6, false},
                                             {"env_level", 39, per_byte, 0, 7, true},
                                             {"env_delay", 43, per_byte, 0, 7, true},
                                             {"env_attack", 47, per_byte, 0, 7, true},
                                             {"env_decay", 51, per_byte, 0, 7, true},
                                             {"env_sustain", 55, per_byte, 0, 7, true},
                                             {"env_release", 59, per_byte, 0, 7, true},
                                             {"vel_env_level", 63, per_byte, 0, 7, true},
                                             {"prs_env_level", 67, per_byte, 0, 7, true},
                                             {"ks_env_level", 71, per_byte, 0, 7, true},
                                             {"vel_env_time", 75, per_byte, 0, 7, true},
                                             {"ks_env_time", 79, per_byte, 0, 7, true},
                                             {"ks_freq", 83, per_byte, 0, 7, true},
                                         });
    // The builders of test and example patches walk these arrays.
    for (std::size_t a = 0; a < single::source_arrays.size(); ++a)
        EXPECT_EQ(single::source_arrays[a], 23 + 4 * static_cast<int>(a));
}

// The section fields stand in the order of the multi sheet's rows.
TEST(Layout, MultiFieldsAtTheirBytes) {
    EXPECT_EQ(multi::name_field.name, "name");
    EXPECT_EQ(multi::name_field.offset, 0);
    EXPECT_EQ(multi::name_field.length, 10);
    expect_fields(multi::patch_fields, {{"volume", 10, once, 0, 7, true}});
    expect_fields(multi::section_fields, {
                                             {"single_assign", 11, per_byte, 0, 5, false},
                                             {"zone_low", 19, per_byte, 0, 7, true},
                                             {"zone_high", 27, per_byte, 0, 7, true},
                                             {"velocity_switch", 43, per_byte, 4, 5, false},
                                             {"poly", 35, per_byte, 0, 3, false},
                                             {"receive_channel", 43, per_byte, 0, 3, false},
                                             {"transpose", 51, per_byte, 0, 7, true},
                                             {"tune", 59, per_byte, 0, 7, true},
                                             {"level", 67, per_byte, 0, 7, true},
                                             {"output", 35, per_byte, 4, 5, false},
                                             {"play_mode", 35, per_byte, 6, 6, false},
                                         });
    // The play mode's high bit is bit 6 of the channel byte.
    const multi::Field& play_mode = multi::section_fields.back();
    EXPECT_EQ(play_mode.high_offset, 43);
    EXPECT_EQ(play_mode.high_bit, 6);
    for (std::size_t a = 0; a < multi::section_arrays.size(); ++a)
        EXPECT_EQ(multi::section_arrays[a], 11 + 8 * static_cast<int>(a));
}

using Bit = std::pair<int, int>;  // byte, bit

// The bits of the record whose flipping changes the field's value of source
// or section s, starting from `base`.
template <typename Record>
std::set<Bit> bits_read(const RecordField<Record>& f, const Record& base, int s) {
    // Finds the bits by trial: each bit of the record is flipped alone, and it counts as read if
    // the field's value is then different. A bit that matters only together with another one would
    // not show, so the result depends on the base record chosen.
    std::set<Bit> read;
    const FieldValue before = f.value(base, s);
    for (int byte = 0; byte < static_cast<int>(base.size()); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            // A fresh copy for each flip, so that changes never add up.
            Record r = base;
            r[byte] ^= static_cast<std::uint8_t>(1 << bit);
            if (f.value(r, s) != before) read.insert({byte, bit});
        }
    }
    return read;
}

// The bits the table gives for the field of source or section s.
template <typename Record>
std::set<Bit> bits_listed(const RecordField<Record>& f, int s) {
    // Built from the field's own position methods, so this checks that they agree with what
    // value() reads. For the coarse value of S2 it gives bits 0 to 7 of byte 28, that is 27 + 1.
    std::set<Bit> listed;
    for (int i = 0; i < f.length; ++i)
        for (int bit = f.first_bit_of(s); bit <= f.last_bit_of(s); ++bit)
            listed.insert({f.byte_of(s) + i, bit});
    return listed;
}

// All bytes are zero except the name, which gets letters so that its bits are flipped from
// printable characters. The string must have at least patch_name_length letters, as the loop reads
// that many.
template <typename Record>
Record record_with_name() {
    Record r{};
    const std::string name = "ABCDEFGHIJ";
    for (int i = 0; i < patch_name_length; ++i) r[i] = static_cast<std::uint8_t>(name[i]);
    return r;
}

// From a record of zero bytes every bit a field reads changes its value, so
// the bits that change it are the bits the table lists. The one field that
// also looks elsewhere is the coarse value, counted from 84 with key track;
// the play mode's high bit is the one its row names beside its byte.
TEST(Layout, EachValueReadsTheBitsItsRowNames) {
    const SingleRecord single_base = record_with_name<SingleRecord>();
    EXPECT_EQ(bits_read(single::name_field, single_base, 0), bits_listed(single::name_field, 0));
    for (const single::Field& f : single::patch_fields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(bits_read(f, single_base, 0), bits_listed(f, 0));
    }
    for (const single::Field& f : single::source_fields) {
        for (int s = 0; s < single::source_total; ++s) {
            SCOPED_TRACE(testing::Message() << f.name << " S" << s + 1);
            std::set<Bit> listed = bits_listed(f, s);
            if (f.name == "coarse") listed.insert({35 + s, 1});
            EXPECT_EQ(bits_read(f, single_base, s), listed);
        }
    }

    const MultiRecord multi_base = record_with_name<MultiRecord>();
    EXPECT_EQ(bits_read(multi::name_field, multi_base, 0), bits_listed(multi::name_field, 0));
    for (const multi::Field& f : multi::patch_fields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(bits_read(f, multi_base, 0), bits_listed(f, 0));
    }
    for (const multi::Field& f : multi::section_fields) {
        for (int s = 0; s < multi::section_total; ++s) {
            SCOPED_TRACE(testing::Message() << f.name << " section " << s);
            std::set<Bit> listed = bits_listed(f, s);
            if (f.high_offset >= 0) listed.insert({f.high_byte_of(s), f.high_bit});
            EXPECT_EQ(bits_read(f, multi_base, s), listed);
        }
    }
}

// The values are the sheet's, as numbers, switches and texts.
TEST(Layout, ValuesAsTheSheetShowsThem) {
    // Looks a field up by name in either record's table. An unknown name is reported as a failure
    // and gives an empty value, so the remaining checks still run.
    auto value_of = [](const auto& fields, std::string_view name, const auto& r, int s) {
        for (const auto& f : fields)
            if (f.name == name) return f.value(r, s);
        ADD_FAILURE() << "no field " << name;
        return FieldValue();
    };
    SingleRecord single{};
    // In binary 0000 1100: bits 0 to 1 are 0 for PL1, bit 2 turns on four sources, and bits 3 to 4
    // are 1 for 1->2.
    single[11] = 0x0C;      // PL1, four sources, AM 1->2
    single[17] = 0x20;      // wheel on speed
    // With key track on the value is counted from 84, so 72 - 84 = -12. S1 has neither byte set
    // and shows its stored 0.
    single[27 + 1] = 72;    // S2 coarse with key track: -12
    single[35 + 1] = 0x02;  // S2 key track
    single[22] = 0x04;      // S3 muted
    single[83 + 3] = 127;   // S4 KS freq
    // The byte is zero and the value 1: volume is stored one lower than it is shown. The multi's
    // volume works the same way.
    EXPECT_EQ(value_of(single::patch_fields, "volume", single, 0), FieldValue(1));
    EXPECT_EQ(value_of(single::patch_fields, "poly_mode", single, 0), FieldValue("PL1"s));
    EXPECT_EQ(value_of(single::patch_fields, "four_sources", single, 0), FieldValue(true));
    EXPECT_EQ(value_of(single::patch_fields, "am_s1s2", single, 0), FieldValue("1->2"s));
    EXPECT_EQ(value_of(single::patch_fields, "wheel_assign", single, 0), FieldValue("SPD"s));
    EXPECT_EQ(value_of(single::patch_fields, "vibrato_shape", single, 0), FieldValue("TRI"s));
    EXPECT_EQ(value_of(single::source_fields, "coarse", single, 1), FieldValue(-12));
    EXPECT_EQ(value_of(single::source_fields, "coarse", single, 0), FieldValue(0));
    // Key track comes back as the sheet's text, while four_sources and source_mute come back as
    // true or false.
    EXPECT_EQ(value_of(single::source_fields, "key_track", single, 1), FieldValue("ON"s));
    EXPECT_EQ(value_of(single::source_fields, "source_mute", single, 2), FieldValue(true));
    EXPECT_EQ(value_of(single::source_fields, "source_mute", single, 3), FieldValue(false));
    // The stored 127 is shown 50 lower, as 77.
    EXPECT_EQ(value_of(single::source_fields, "ks_freq", single, 3), FieldValue(77));

    MultiRecord multi{};
    // The low four bits are the poly value and bits 4 to 5 the output. Stored poly 0 is VR, 1 is
    // off, and from 2 on the number shown is one less, so the 3 in 0x23 gives poly 2.
    multi[35 + 0] = 0x10;  // section 0: poly VR, output L+R
    multi[35 + 1] = 0x01;  // section 1: off
    multi[35 + 2] = 0x23;  // section 2: poly 2, output L
    // The low four bits hold 15, shown as channel 16 because channels are stored from 0. Bits 4 to
    // 5 hold 2, which is LOUD.
    multi[43 + 2] = 0x2F;  // section 2: channel 16, velocity LOUD
    // 61 is 5 x 12 + 1: the remainder 1 is C#, and octave 5 is shown as 3 because the lowest
    // octave is -2. A stored 0 is therefore C -2.
    multi[19 + 2] = 61;    // section 2: zone low C# 3
    // 45 is 32 + 13. The second 32 patches are written with a small i, and 13 is 8 + 5, the sixth
    // patch of group B.
    multi[11 + 2] = 45;    // section 2: iB-6
    EXPECT_EQ(value_of(multi::section_fields, "poly", multi, 0), FieldValue("VR"s));
    // A section that is off has a null value, neither a number nor a text, so code that uses the
    // poly value must allow for three types.
    EXPECT_EQ(value_of(multi::section_fields, "poly", multi, 1), FieldValue(nullptr));
    EXPECT_EQ(value_of(multi::section_fields, "poly", multi, 2), FieldValue(2));
    EXPECT_EQ(value_of(multi::section_fields, "output", multi, 0), FieldValue("L+R"s));
    EXPECT_EQ(value_of(multi::section_fields, "output", multi, 2), FieldValue("L"s));
    EXPECT_EQ(value_of(multi::section_fields, "receive_channel", multi, 2), FieldValue(16));
    EXPECT_EQ(value_of(multi::section_fields, "velocity_switch", multi, 2), FieldValue("LOUD"s));
    EXPECT_EQ(value_of(multi::section_fields, "zone_low", multi, 2), FieldValue("C# 3"s));
    EXPECT_EQ(value_of(multi::section_fields, "zone_low", multi, 0), FieldValue("C -2"s));
    EXPECT_EQ(value_of(multi::section_fields, "single_assign", multi, 2), FieldValue("iB-6"s));
    EXPECT_EQ(value_of(multi::patch_fields, "volume", multi, 0), FieldValue(1));
}

// The ranges that --check holds the fields to: on the rows of the fields the
// instrument keeps within less than their bits, and their texts those that
// the field's own decoder shows for the lowest and highest stored values.
template <typename Record>
std::vector<std::string> ranges_agree(std::span<const RecordField<Record>> table, int unit) {
    std::vector<std::string> with_range;
    for (const RecordField<Record>& f : table) {
        if (!f.range.given()) continue;
        with_range.push_back(std::string(f.name));
        SCOPED_TRACE(f.name);
        for (const auto& [stored, text] : {std::pair{f.range.low, f.range.low_text},
                                           std::pair{f.range.high, f.range.high_text}}) {
            Record r{};
            const int first = f.first_bit_of(unit);
            const int count = f.last_bit_of(unit) - first + 1;
            r[f.byte_of(unit)] = static_cast<std::uint8_t>((stored & ((1 << count) - 1)) << first);
            // A value with a high bit in another byte (the play mode) has it there.
            if (f.high_offset >= 0 && (stored >> count) != 0)
                r[f.high_byte_of(unit)] = static_cast<std::uint8_t>(1 << f.high_bit);
            // Where the range holds only in some case, a record of that case
            // (the coarse frequency: key track on).
            if (f.range_applies != nullptr && !f.range_applies(r, unit))
                r[single::source_flags_array + unit] |= 0x02;
            if (f.range_applies != nullptr) {
                EXPECT_TRUE(f.range_applies(r, unit));
            }
            const FieldValue value = f.value(r, unit);
            const std::string shown = std::holds_alternative<int>(value)
                                          ? std::to_string(std::get<int>(value))
                                          : std::get<std::string>(value);
            EXPECT_EQ(shown, text) << "stored " << stored;
        }
    }
    return with_range;
}

TEST(Layout, RangesSitOnTheirFieldsAndAgreeWithTheDecoders) {
    EXPECT_EQ(ranges_agree(single::patch_fields, 0),
              (std::vector<std::string>{
                  "volume", "poly_mode", "am_s1s2", "am_s3s4", "prs_freq", "vibrato_depth",
                  "vibrato_prs_depth", "pitch_bend", "vibrato_speed", "wheel_assign",
                  "autobend_depth", "autobend_time", "autobend_vel_depth", "autobend_ks_time"}));
    EXPECT_EQ(ranges_agree(single::source_fields, 2),
              (std::vector<std::string>{"fine", "coarse", "env_level", "env_delay", "env_attack",
                                        "env_decay", "env_sustain", "env_release", "vel_env_level",
                                        "prs_env_level", "ks_env_level", "vel_env_time",
                                        "ks_env_time", "ks_freq"}));
    EXPECT_EQ(ranges_agree(multi::patch_fields, 0), (std::vector<std::string>{"volume"}));
    EXPECT_EQ(ranges_agree(multi::section_fields, 5),
              (std::vector<std::string>{"single_assign", "velocity_switch", "poly", "transpose",
                                        "tune", "level", "output", "play_mode"}));
}

}  // namespace
