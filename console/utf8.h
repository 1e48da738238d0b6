// Text typed by the user, as Linux keeps names (UTF-8), beside the screen's
// character set. A name is edited as a string of characters; bytes that are
// not UTF-8 are kept each as a character of its own (U+DC80 to U+DCFF), so
// that any name read from a folder comes back byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The length of the valid UTF-8 sequence at the start of `bytes` (which is
// not empty) with its character, or 0 where none starts there: a byte that
// cannot lead one, a sequence cut short, an overlong form, a surrogate or a
// value past U+10FFFF. The one rule of what is UTF-8, for every reader.
std::size_t utf8_sequence(std::string_view bytes, char32_t& character);
// Each byte that does not start a valid sequence becomes a kept byte.
std::u32string utf8_decode(std::string_view bytes);
std::string utf8_encode(std::u32string_view characters);
// Appends one character in UTF-8, as it stands (a kept byte's U+DC80 to
// U+DCFF included: utf8_encode is what gives those back as bytes).
void utf8_append(std::string& out, char32_t c);

// The screen's character code that shows `c`: its code page 437 glyph, or
// '?' where the set has none.
std::uint8_t glyph_code(char32_t c);
// The screen's character codes that show a UTF-8 text.
std::string glyph_codes(std::string_view utf8);
