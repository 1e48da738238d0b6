// How each cell byte is drawn on the terminal: its code page 437 glyph in
// the locale's character set (UTF-8 or a one-byte set), else a character of
// the terminal's line-drawing set, else an ASCII stand-in. The table depends
// on the locale's character type and on the type's line-drawing pairs (its
// acsc string), both given; nothing here writes to the terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/paint.h"

// How the screen's glyphs go out.
enum class Glyphs : std::uint8_t {
    unicode,       // as UTF-8
    eight_bit,     // in the locale's own one-byte character set where it has them
    line_drawing,  // ASCII, with frames from the type's alternate character set
};

// Chooses the glyphs and sets the locale's character type to match: UTF-8
// where the terminal shows it (`terminal_utf8` 1; the built-in C.UTF-8 when
// the user's locale is another), or where it did not say (-1) and the locale
// is UTF-8. Otherwise (the terminal said no (0), or said nothing while the
// locale is C or Latin-1) no UTF-8 byte is written: the locale's own
// characters where it has them, else ASCII and the type's frame pieces.
Glyphs choose_glyphs(int terminal_utf8);

// Whether the name of the locale that the environment sets for characters
// (LC_ALL, else LC_CTYPE, else LANG, the first that is not empty) gives
// UTF-8 as its character set, however it is spelt ("en_GB.UTF-8",
// "C.utf8", "de_DE.utf8@euro"). Only the name is looked at: the locale is
// not loaded, and one named so may not be there.
bool locale_named_utf8();

// How a letter of the line-drawing set ("q", the horizontal line) is drawn:
// the character that the type's acsc pairs with it, in its line-drawing
// set; else the usual ASCII stand-in for the shape; character 0 when there
// is neither.
struct LineDrawing {
    char character = 0;
    bool in_set = false;
    bool operator==(const LineDrawing&) const = default;
};
LineDrawing line_drawing_of(char letter, std::string_view acsc);

// The cell of each byte 0 to 255, rendition left plain: the Unicode glyph
// where it goes out as UTF-8 and takes one column, or where the locale's
// one-byte character set has it, as the bytes that set gives it; else the
// line-drawing set (line_drawing_of), else ASCII. As UTF-8 while the
// locale's character type is still C (the locale not loaded yet), every
// glyph is taken to take one column, as each of them does in a UTF-8
// locale.
using GlyphTable = std::array<PaintCell, 256>;
GlyphTable glyph_table(Glyphs glyphs, std::string_view acsc);
