// Showing the emulated screen on the terminal: the painter (paint.h) is
// given the cells as they should look, in the terminal's glyphs and
// renditions, and sends only the cells that look different, then the
// cursor, in one write. A terminal of 24 rows shows the first 24; a smaller
// one shows a notice instead until it grows.
#pragma once

#include "console/glyphs.h"

// The renditions of the attributes, from what the type can show.
void view_prepare_renditions();
// The glyphs of the cell bytes, as the locale says before the terminal has
// answered the start question.
void view_prepare_glyphs(Glyphs glyphs);
// The glyphs as the terminal's answer chose them. Only where they differ
// from those in use is the screen drawn again, whole, at the next update,
// after resetting what bytes the terminal did not read as meant may have
// left behind.
void view_take_glyphs(Glyphs glyphs);
// The painter's strings, on a terminal of `rows` rows just cleared in its
// own rendition with the cursor home.
void view_start(int rows);

// Shows the screen on a terminal of `rows` and `columns`, or the notice
// where it is too small.
void view_show(int rows, int columns);
// Forgets what the terminal shows, so the next update draws everything.
void view_forget();
// Ctrl-L: another program may have written over the screen, moved the
// cursor and left its own video attributes or character set behind. Those
// are reset now and the whole screen is drawn at the next update.
void view_want_redraw();

// The notice about a too small terminal stands instead of the screen.
bool view_notice_shown();
// A Ctrl-L's whole screen is still to be drawn.
bool view_redraw_wanted();
