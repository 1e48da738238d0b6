// Patch names are arbitrary bytes. In the text that vellumtone-sheets writes
// for people (plain sheets, lists, JSON) every byte outside printable ASCII
// appears as the glyph that the program's screen shows for it, in UTF-8, so
// that no control byte of a name ever reaches the user's terminal raw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Appends `bytes`, printable ASCII as it stands and every other byte as its
// glyph in UTF-8.
void append_glyphs(std::string& out, std::string_view bytes);
// The same for printed output shown on a terminal: the line ends, form feeds
// and tabs of the print format pass too.
void append_printed_for_terminal(std::string& out, std::string_view bytes);
// A file name, or a message that holds one, for a terminal: the characters
// of valid UTF-8 as they stand (file names are UTF-8 on Linux), every control
// byte (C0, DEL, the C1 controls in their UTF-8 form) and every byte that is
// not part of valid UTF-8 as its code page 437 glyph, as in patch names.
void append_name_for_terminal(std::string& out, std::string_view bytes);
// The length of the UTF-8 sequence at the start of `bytes` and its code
// point, or 0 when it is not a valid one (overlong forms, surrogates and
// code points past U+10FFFF included).
std::size_t utf8_sequence(std::string_view bytes, char32_t& code_point);
