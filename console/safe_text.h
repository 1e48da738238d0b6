// Bytes made safe for a terminal. Patch names are arbitrary bytes: in the
// text written for people (plain sheets, lists, JSON) every byte outside
// printable ASCII appears as the glyph that the program's screen shows for
// it, in UTF-8, so that no control byte of a name ever reaches the user's
// terminal raw. File names and messages that hold them keep their UTF-8.
// Both programs write names alike through these.
#pragma once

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
