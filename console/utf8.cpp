/*
 * Turns UTF-8 bytes into characters and back, and characters into the screen's one-byte codes.
 * utf8_decode walks its input with utf8_sequence, and where that refuses, keeps the single byte as
 * a character in a range no valid sequence yields. utf8_encode can therefore tell kept bytes from
 * real text and restore the input exactly. glyph_codes goes through the same decoding, then picks
 * a code for each character.
 */
#include "console/utf8.h"

#include "console/cp437.h"

namespace {

// A kept byte is 0x80 or higher, as lower ones always decode: 0xE9 becomes U+DCE9.
constexpr char32_t raw_byte_base = 0xDC00;

bool continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::size_t utf8_sequence(std::string_view bytes, char32_t& character) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        character = lead;
        // C0 and C1 could begin only overlong forms, and F5 upwards only values past U+10FFFF.
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads `length` bytes unchecked.
    if (bytes.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if (!continuation(next)) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 gives 0, below the 0x800 that three bytes start at, so it is refused.
    if (c < smallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
    character = c;
    return length;
}

std::u32string utf8_decode(std::string_view bytes) {
    std::u32string out;
    while (!bytes.empty()) {
        char32_t c = 0;
        const std::size_t length = utf8_sequence(bytes, c);
        if (length == 0) {
            // Only one byte is given up, so a valid sequence right after it is still found.
            out.push_back(raw_byte_base + static_cast<unsigned char>(bytes[0]));
            bytes.remove_prefix(1);
        } else {
            out.push_back(c);
            bytes.remove_prefix(length);
        }
    }
    return out;
}

void utf8_append(std::string& out, char32_t c) {
    // U+20AC takes the three-byte branch: E2 82 AC.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string utf8_encode(std::u32string_view characters) {
    std::string out;
    for (char32_t c : characters) {
        // Unambiguous because utf8_sequence refuses surrogates: ED B2 80 decodes to three kept
        // bytes, not to U+DC80.
        if (c >= raw_byte_base + 0x80 && c <= raw_byte_base + 0xFF)
            out.push_back(static_cast<char>(c - raw_byte_base));
        else
            utf8_append(out, c);
    }
    return out;
}

std::uint8_t glyph_code(char32_t c) {
    // Control characters have glyphs of the set too, but in a name they are
    // not what was meant: they show as the unknown.
    if (c < 0x20 || c == 0x7F) return '?';
    const int code = cp437_from_unicode(c);
    // Code 0 counts as no glyph, so the result is never a zero byte.
    return code > 0 ? static_cast<std::uint8_t>(code) : '?';
}

std::string glyph_codes(std::string_view utf8) {
    std::string out;
    for (char32_t c : utf8_decode(utf8)) out.push_back(static_cast<char>(glyph_code(c)));
    return out;
}
