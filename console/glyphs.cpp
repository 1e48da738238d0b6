/*
 * Turns the 256 cell bytes into what the terminal is sent. choose_glyphs settles the form of
 * output and may change the process's LC_CTYPE to agree with it; glyph_table then fills one cell
 * for each byte, trying the locale's characters, then line_drawing_of, then plain ASCII. Both
 * consult the current locale, so a setlocale call between them can change the table.
 * locale_named_utf8 stands apart and reads environment variables alone.
 */
#include "console/glyphs.h"

#include <langinfo.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "console/cp437.h"

namespace {

bool codeset_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

Glyphs choose_glyphs(int terminal_utf8) {
    const bool locale_utf8 = codeset_is_utf8();
    if (terminal_utf8 == 1 || (terminal_utf8 < 0 && locale_utf8)) {
        // setlocale returns null and changes nothing when C.UTF-8 is not installed. The user's own
        // locale is then loaded, and the codeset is asked for again below because it may still not
        // be UTF-8.
        if (!locale_utf8 && std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
            std::setlocale(LC_CTYPE, "");
        }
        if (codeset_is_utf8()) return Glyphs::unicode;
    }
    if (codeset_is_utf8()) {
        // The terminal's characters are not UTF-8, so neither are its keys.
        std::setlocale(LC_CTYPE, "C");
        return Glyphs::line_drawing;
    }
    const char* codeset = nl_langinfo(CODESET);
    // "ANSI_X3.4-1968" is glibc's name for plain ASCII, the codeset of the C locale. Another
    // one-byte set such as ISO-8859-1 gives eight_bit.
    const bool ascii = codeset == nullptr || std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
    return ascii ? Glyphs::line_drawing : Glyphs::eight_bit;
}

bool locale_named_utf8() {
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        name = std::getenv(variable);
        // A variable set to an empty string counts as unset, so the search goes on to the next
        // one.
        if (name != nullptr && name[0] != '\0') break;
    }
    if (name == nullptr) return false;
    const char* codeset = std::strchr(name, '.');
    if (codeset == nullptr) return false;
    // The C library's own spelling: letters in lower case and digits, the
    // rest left out ("UTF-8" is "utf8").
    std::string spelt;
    // Stopping at '@' drops the modifier: "de_DE.UTF-8@euro" is spelt "utf8" here.
    for (const char* at = codeset + 1; *at != '\0' && *at != '@'; ++at) {
        const char c = *at;
        if (c >= 'A' && c <= 'Z')
            spelt += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            spelt += c;
    }
    return spelt == "utf8";
}

LineDrawing line_drawing_of(char letter, std::string_view pairs) {
    // The pairs are letter, then character. The bound i + 1 leaves out a last letter that has no
    // partner.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i] == letter) return {pairs[i + 1], true};
    }
    static constexpr const char* stand_ins =
        "0#h#v+~oa:.vf'`+z>q-i#,<y<m+j+t+|!{*g#n++>u+o-p-r-s_}fw+-^l+k+x|";
    for (const char* at = stand_ins; at[0] != '\0'; at += 2) {
        if (at[0] == letter) return {at[1], false};
    }
    return {};
}

namespace {

// `c` in UTF-8, as wcrtomb gives it under a UTF-8 locale; its length.
std::size_t utf8_bytes(char32_t c, char* bytes) {
    if (c < 0x80) {
        bytes[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    // U+2588 takes this branch and becomes E2 96 88. The caller's buffer must have room for four
    // bytes, and no terminator is written.
    if (c < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    bytes[0] = static_cast<char>(0xF0 | (c >> 18));
    bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

}  // namespace

GlyphTable glyph_table(Glyphs glyphs, std::string_view acsc) {
    GlyphTable cells{};
    // Under a UTF-8 locale the library's conversion is UTF-8 itself; before
    // the locale is loaded the widths are those of every UTF-8 locale.
    const bool encode_here = glyphs == Glyphs::unicode;
    const bool widths_known = encode_here && !codeset_is_utf8();
    for (int code = 0; code < 256; ++code) {
        const char32_t glyph = cp437_to_unicode(static_cast<std::uint8_t>(code));
        const auto wide = static_cast<wchar_t>(glyph);
        // In Unicode a glyph must fill exactly one column, or the rest of its row would shift.
        // With line_drawing this is false for every code, so even letters come from the fallback.
        const bool shown_as_is = glyphs == Glyphs::unicode
                                     ? widths_known || ::wcwidth(wide) == 1
                                     : glyphs == Glyphs::eight_bit &&
                                           ::wctob(static_cast<wint_t>(glyph)) != EOF &&
                                           std::iswprint(static_cast<wint_t>(glyph));
        PaintCell& cell = cells[code];
        cell = PaintCell{};
        if (shown_as_is) {
            char bytes[MB_LEN_MAX];
            std::mbstate_t state{};
            const std::size_t length =
                encode_here ? utf8_bytes(glyph, bytes) : std::wcrtomb(bytes, wide, &state);
            // wcrtomb reports failure as -1. Such a glyph, or one too long for the cell's array,
            // goes on to the fallbacks below.
            if (length != static_cast<std::size_t>(-1) && length <= cell.glyph.size()) {
                std::copy(bytes, bytes + length, cell.glyph.begin());
                cell.length = static_cast<std::uint8_t>(length);
                continue;
            }
        }
        const Cp437Fallback fallback = cp437_fallback(static_cast<std::uint8_t>(code));
        if (fallback.line_drawing != 0) {
            const LineDrawing drawn = line_drawing_of(fallback.line_drawing, acsc);
            if (drawn.character != 0) {
                cell.glyph[0] = drawn.character;
                cell.line_drawing = drawn.in_set;
                continue;
            }
        }
        cell.glyph[0] = fallback.ascii;
    }
    return cells;
}
