// What the painter draws with on this terminal, read from its type: the
// rules of the renditions, and the painter's strings. The cursor's moves
// and the colours are filled in when first needed, through terminfo's
// prepared strings.
#pragma once

#include "console/paint.h"
#include "console/renditions.h"

// The rules of the renditions, from what the type can show.
RenditionRules terminal_rendition_rules();

// The painter's strings: the colours' where the screen is drawn in colour,
// and the very visible cursor (cvvis) to show where that is the one used.
// A line feed goes straight down only while the terminal's line does not
// turn it into a new line; GNU screen is never trusted to erase in colour.
PaintStrings terminal_paint_strings(bool colours, bool very_visible_cursor);
