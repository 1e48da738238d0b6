#include "console/terminal_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/paint.h"
#include "console/paint_setup.h"
#include "console/renditions.h"
#include "console/screen.h"
#include "console/terminal_io.h"
#include "console/terminal_modes.h"
#include "console/terminfo.h"

namespace {

// The screen is shown whole from 25 rows; at 24 its bottom row, the lower
// edge of the desktop's frame, is left out. Smaller terminals get a notice.
constexpr int least_rows = screen_rows - 1;

// What the terminal shows now, and whether the notice about a too small
// terminal stands there instead of the screen.
PaintState shown;
bool notice_shown = false;
// The terminal's strings that the painter draws with.
PaintStrings paint_strings;

// How each cell byte is drawn (its glyph's bytes, or a character of the
// line-drawing set), and how each attribute is rendered.
Glyphs glyphs_in_use = Glyphs::line_drawing;
GlyphTable glyph_cells{};
RenditionTable renditions{};
RenditionRules rendition_rules_in_use;

// The whole screen is to be drawn again at the next update (Ctrl-L).
bool redraw_wanted = false;

// A state of `rows` rows of the screen's width, its cells not made: the
// painter stores them with the first update that draws them.
PaintState unstored_state(int rows) {
    PaintState state;
    state.rows = rows;
    state.column_count = screen_columns;
    return state;
}

// The notice shown instead of the screen while the terminal is too small.
void show_notice(int terminal_rows, int terminal_columns) {
    char size[64];
    std::snprintf(size, sizeof(size), "This one has %d x %d.", terminal_columns, terminal_rows);
    const char* lines_of_notice[] = {"Vellumtone needs a terminal", "of at least 80 columns",
                                     "and 24 rows.", size, "Esc or q quits."};
    std::string bytes = plain_rendition() + terminfo_string("clear");
    for (int row = 0; row < 5 && row < terminal_rows; ++row) {
        bytes += terminfo_fill("cup", row, 0);
        bytes.append(lines_of_notice[row],
                     std::min<std::size_t>(std::strlen(lines_of_notice[row]),
                                           static_cast<std::size_t>(terminal_columns)));
    }
    bytes += terminfo_string("civis");
    terminal_write(bytes);
    notice_shown = true;
    shown.forget();
    redraw_wanted = false;
}

}  // namespace

void view_show(int terminal_rows, int terminal_columns) {
    if (terminal_rows < least_rows || terminal_columns < screen_columns) {
        show_notice(terminal_rows, terminal_columns);
        return;
    }
    notice_shown = false;
    redraw_wanted = false;
    const int rows = terminal_rows < screen_rows ? terminal_rows : screen_rows;
    if (shown.rows != rows) shown = unstored_state(rows);
    shown.right_edge = terminal_columns == screen_columns;
    shown.bottom_edge = terminal_rows == rows;
    static std::vector<PaintCell> wanted;
    wanted.resize(static_cast<std::size_t>(rows * screen_columns));
    // The screen's rows from the top lie one after the other in the store,
    // as the painter's cells do.
    const std::uint8_t* bytes = screen_cells.data() + cell_offset(1, 1);
    for (PaintCell& drawn : wanted) {
        drawn = glyph_cells[bytes[0]];
        drawn.rendition = renditions[bytes[1]];
        bytes += 2;
    }

    TextState state{};
    con_get_state(&state);
    int column = state.left + state.cursor_column - 1;
    int row = state.top + state.cursor_row - 1;
    if (column < 1) column = 1;
    if (column > screen_columns) column = screen_columns;
    if (row < 1) row = 1;
    if (row > rows) row = rows;
    // Where the painter draws the screen whole, it keeps these very cells
    // as what the terminal shows rather than a copy; they are made again
    // at the next update.
    terminal_write(
        paint_update(paint_strings, shown, std::move(wanted), row - 1, column - 1, true));
}

void view_forget() {
    shown.forget();
}

void view_want_redraw() {
    // Besides the normal video attributes: the ordinary character set in
    // G0 where the terminal speaks ANSI (it may have been left at the
    // line-drawing set), the line-drawing set in G1, and G0 in use.
    std::string reset = terminfo_string("sgr0");
    if (terminfo_string("cup").rfind("\033[", 0) == 0) reset += "\033(B";
    reset += terminfo_string("enacs") + terminfo_string("rmacs") + cursor_shape(steady_block);
    terminal_write(reset);
    // The cursor may have been hidden: the update shows it again.
    shown.forget();
    redraw_wanted = true;
}

void view_prepare_renditions() {
    rendition_rules_in_use = terminal_rendition_rules();
    renditions = rendition_table(rendition_rules_in_use);
}

void view_prepare_glyphs(Glyphs glyphs) {
    glyphs_in_use = glyphs;
    glyph_cells = glyph_table(glyphs, terminfo_text("acsc"));
}

void view_take_glyphs(Glyphs glyphs) {
    // The same glyphs may still come out otherwise: those taken before the
    // locale was loaded against those it gives.
    const GlyphTable cells = glyph_table(glyphs, terminfo_text("acsc"));
    if (glyphs == glyphs_in_use && cells == glyph_cells) return;
    const bool only_ascii_so_far = glyphs_in_use == Glyphs::line_drawing;
    glyphs_in_use = glyphs;
    glyph_cells = cells;
    // A terminal that does not take UTF-8 may have read its bytes as other
    // characters or as the start of a control string (0x90, 0x9B and 0x9D
    // begin one in eight bits): CAN ends any such string.
    if (!only_ascii_so_far) terminal_write("\030");
    // The whole screen: blanks that went out amid the line-drawing set are
    // kept in that set by terminals such as tmux, which a screen drawn in
    // UTF-8 from the start would not have.
    view_want_redraw();
}

void view_start(int terminal_rows) {
    // A steady block where the shape can be set; else the type's very
    // visible cursor (the Linux console's block) where it has one.
    const bool very_visible_cursor = !terminfo_has("Ss") && terminfo_has("cvvis") &&
                                     terminfo_string("cvvis") != terminfo_string("cnorm");
    paint_strings = terminal_paint_strings(rendition_rules_in_use.colours, very_visible_cursor);
    shown = unstored_state(terminal_rows < screen_rows ? terminal_rows : screen_rows);
    shown.cleared_unstored();
    shown.cursor_shown = 1;
    notice_shown = false;
}

bool view_notice_shown() {
    return notice_shown;
}

bool view_redraw_wanted() {
    return redraw_wanted;
}
