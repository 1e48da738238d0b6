/*
 * Writes code points as UTF-8 and makes arbitrary bytes fit to show: both byte functions run the
 * one scan in append_kept and differ only in which bytes they let pass, and a byte held back goes
 * through cp437_to_unicode and then append_utf8.
 */
#include "batch/text.h"

#include "console/cp437.h"

// The caller must pass a valid code point, since surrogates and values past U+10FFFF are not
// turned away here. U+00E9 takes the second branch: 0xC0 | 3, then 0x80 | 0x29, giving C3 A9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// Appends `bytes`, those for which `keep` holds as they stand and every other
// byte as its glyph in UTF-8.
template <typename Keep>
void append_kept(std::string& out, std::string_view bytes, Keep keep) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t run = at;
        while (run < bytes.size() && keep(static_cast<std::uint8_t>(bytes[run]))) ++run;
        out.append(bytes.data() + at, run - at);
        // The bytes ended inside a kept run, so there is no byte at `run` to look up.
        if (run == bytes.size()) break;
        append_utf8(out, cp437_to_unicode(static_cast<std::uint8_t>(bytes[run])));
        at = run + 1;
    }
}

bool printable(std::uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F;
}

}  // namespace

void append_glyphs(std::string& out, std::string_view bytes) {
    append_kept(out, bytes, printable);
}

void append_printed_for_terminal(std::string& out, std::string_view bytes) {
    append_kept(out, bytes, [](std::uint8_t byte) {
        // ESC and backspace are not among these, so they come out as glyphs.
        return printable(byte) || byte == '\r' || byte == '\n' || byte == '\f' || byte == '\t';
    });
}
