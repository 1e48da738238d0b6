// The glyphs of the PC's character set, code page 437, as Unicode, and the
// plainer forms used where the terminal cannot show Unicode.
#pragma once

#include <cstdint>

// The Unicode code point of the glyph the PC shows for `code`. Code 0 shows
// as a blank, codes 1 to 31 and 127 as their symbols (smiley, notes, house).
char32_t cp437_to_unicode(std::uint8_t code);

// The code whose glyph is `glyph`, or -1 when the character set has none.
// Printable ASCII maps to itself; a blank maps to 32, never to 0.
int cp437_from_unicode(char32_t glyph);

// A glyph for a terminal without Unicode: the letter of the terminal's
// line-drawing set that draws it (0 when that set has no such shape), and a
// plain ASCII character to use when there is no line-drawing set either.
struct Cp437Fallback {
    char line_drawing;
    char ascii;
};
Cp437Fallback cp437_fallback(std::uint8_t code);
