// What the single and multi layouts share: the name that heads both records,
// and the shape of a field in their layout tables (dumpfile/single.h and
// dumpfile/multi.h): its name, the byte and bits it is read from, and its
// display value. The writers of patches as data (JSON) walk these tables, so
// a field's name and place are written down once, beside its decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

// Both records begin with their name: bytes 0 to 9, text with no terminator.
constexpr int patch_name_length = 10;

// The name text: the ten name bytes, cut at a zero byte; other bytes are kept
// as they are. The view is of the record's own bytes.
template <typename Record>
std::string_view patch_name_view(const Record& r) {
    std::size_t length = 0;
    while (length < patch_name_length && r[length] != 0) ++length;
    return {reinterpret_cast<const char*>(r.data()), length};
}
template <typename Record>
std::string patch_name(const Record& r) {
    return std::string(patch_name_view(r));
}

// Both records end with their checksum: the last byte holds 0xA5 plus the
// sum of the patch's other bytes, the low seven bits.
template <typename Record>
std::uint8_t computed_checksum(const Record& r) {
    // Eight bytes at a time, added in four 16-bit lanes, whose sum is taken
    // every sixteen words, before it could outgrow 16 bits.
    constexpr std::uint64_t low_bytes = 0x00FF00FF00FF00FFULL;
    const auto lanes_sum = [](std::uint64_t lanes) {
        return static_cast<unsigned>((lanes * 0x0001000100010001ULL) >> 48);
    };
    const std::size_t summed = r.size() - 1;
    unsigned sum = 0xA5;
    std::uint64_t lanes = 0;
    std::size_t i = 0;
    for (int words = 1; i + 8 <= summed; i += 8, ++words) {
        std::uint64_t word = 0;
        std::memcpy(&word, r.data() + i, 8);
        lanes += (word & low_bytes) + ((word >> 8) & low_bytes);
        if (words % 16 == 0) {
            sum += lanes_sum(lanes);
            lanes = 0;
        }
    }
    sum += lanes_sum(lanes);
    for (; i < summed; ++i) sum += r[i];
    return static_cast<std::uint8_t>(sum & 0x7F);
}
template <typename Record>
std::uint8_t stored_checksum(const Record& r) {
    return r.back();
}
template <typename Record>
bool checksum_right(const Record& r) {
    return stored_checksum(r) == computed_checksum(r);
}

// A field's display value: a number, a switch, a text, or nothing (the poly
// of a section that is off).
using FieldValue = std::variant<std::nullptr_t, bool, int, std::string>;

// How a field of source or section s is found: one field for the whole
// patch; one byte per source or section (an array, the byte of s at the
// offset + s); or one bit per source in a single byte (bit s).
enum class Repeat : std::uint8_t { none, byte, bit };

// The bits a field reads, first to last; `is_signed` when the whole byte is
// read as a signed 8-bit value.
struct FieldBits {
    int first;
    int last;
    bool is_signed;
};

constexpr FieldBits field_bits(int first, int last) {
    return {first, last, false};
}
constexpr FieldBits whole_signed_byte = {0, 7, true};

// The values a field takes on the instrument, where it keeps within less
// than the field's bits could hold (--check tells values outside them):
// lowest and highest as stored, and as the sheets show them. A value shown
// -50 to +50 is stored 0 to 100, a volume shown 1 to 100 is stored 0 to 99, a
// transpose shown -24 to +24 is stored 0 to 48, a coarse frequency with key
// track shown -24 to +24 is stored 60 to 108, a section's poly is VR, off or
// one to eight voices (0 to 9); the fourth value of a two-bit field whose
// name table has three names ("???" on the sheets) is one it never sends.
// Every patch of the dumps taken from instruments lies within them. A range
// may hold only where the field's range_applies says (the coarse frequency:
// with key track; a fixed coarse key may be any note), and may be one of the
// whole byte, beyond the bits the sheets read (a pitch bend of 16 or a
// section's single of 64 is none the K1 has). Fields without one use every
// value their bits can hold (waves, curves, key zones, channels), and bits
// that no field reads are not looked at.
struct FieldRange {
    int low = 0;
    int high = -1;  // below low: no range
    std::string_view low_text;
    std::string_view high_text;
    bool whole_byte = false;  // the whole byte is compared, not the field's bits

    constexpr bool given() const { return low <= high; }
};

// A range as stored and as shown; the ranges that many fields share.
constexpr FieldRange field_range(int low, int high, std::string_view low_text,
                                 std::string_view high_text) {
    return {low, high, low_text, high_text};
}
constexpr FieldRange whole_byte_range(int low, int high, std::string_view low_text,
                                      std::string_view high_text) {
    return {low, high, low_text, high_text, true};
}
constexpr FieldRange volume_range = field_range(0, 99, "1", "100");
constexpr FieldRange zero_to_100 = field_range(0, 100, "0", "100");
constexpr FieldRange centred = field_range(0, 100, "-50", "50");  // shown -50 to +50

template <typename Record>
struct RecordField {
    // Stable and fit for a JSON member or a CSV heading.
    std::string_view name;
    // The byte, or for a repeated field the byte of source or section 0.
    int offset;
    Repeat repeat;
    // For Repeat::bit, the bits of source 0.
    FieldBits bits;
    // The display value; of source or section s for a repeated field.
    FieldValue (*value)(const Record& r, int s);
    // What the instrument keeps the field within, and where a range holds
    // only in some case, whether it holds for source or section s (null:
    // always).
    FieldRange range = {};
    bool (*range_applies)(const Record& r, int s) = nullptr;
    // Bytes: patch_name_length for the name, else 1.
    int length = 1;
    // A value with one more bit in another byte, above the bits named here:
    // that byte (of source or section 0, repeated as the field is) and its
    // bit; -1 for none.
    int high_offset = -1;
    int high_bit = 0;

    constexpr int byte_of(int s) const { return repeat == Repeat::byte ? offset + s : offset; }
    constexpr int first_bit_of(int s) const {
        return repeat == Repeat::bit ? bits.first + s : bits.first;
    }
    constexpr int last_bit_of(int s) const {
        return repeat == Repeat::bit ? bits.last + s : bits.last;
    }
    constexpr int high_byte_of(int s) const {
        return repeat == Repeat::byte ? high_offset + s : high_offset;
    }
};

// A decoder's result, for a layout table: decoded from the record alone for a
// field of the whole patch, from the record and s for a repeated one.
template <auto decoder, typename Record>
auto decoded(const Record& r, int s) {
    if constexpr (std::is_invocable_v<decltype(decoder), const Record&, int>)
        return decoder(r, s);
    else
        return decoder(r);
}

// A decoder's result as a display value; a text comes as its own copy.
template <auto decoder, typename Record>
FieldValue shown(const Record& r, int s) {
    const auto value = decoded<decoder>(r, s);
    if constexpr (std::is_same_v<decltype(value), const std::string_view>)
        return std::string(value);
    else
        return value;
}

// The text that a decoder's number or switch picks from a name table. The
// table's size is a power of two, so that every value of the field's bits
// has a name.
template <auto decoder, const auto& names, typename Record>
FieldValue named(const Record& r, int s) {
    static_assert((names.size() & (names.size() - 1)) == 0);
    const auto index = static_cast<std::size_t>(decoded<decoder>(r, s));
    return std::string(names[index & (names.size() - 1)]);
}

// The row of the name in a record's layout table: bytes 0 to 9 as text.
template <typename Record>
constexpr RecordField<Record> name_row = {.name = "name",
                                          .offset = 0,
                                          .repeat = Repeat::none,
                                          .bits = field_bits(0, 7),
                                          .value = shown<patch_name<Record>>,
                                          .length = patch_name_length};
