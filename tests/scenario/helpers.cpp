/*
 * Draws expected 80 by 25 screens in memory and compares them, cell by cell, with snapshots taken
 * from a run. The Canvas drawing calls all end in put and return the canvas, so they chain, and a
 * later call overwrites the cells of an earlier one. A second group plants a recognisable user's
 * screen before the program runs and checks afterwards that the final state matches it; both
 * halves share user_screen() and the user_ constants.
 */
#include "tests/scenario/helpers.h"

#include <cstdio>

#include "console/window.h"
#include "flow/driver.h"

namespace scenes {

namespace {

// A cell is two neighbouring bytes, character first and attribute second. Columns and rows count
// from 1 and are not range-checked here, so callers must stay on the screen.
void put(ScreenCells& cells, int column, int row, std::uint8_t ch, std::uint8_t attr) {
    cells[cell_offset(column, row)] = ch;
    cells[cell_offset(column, row) + 1] = attr;
}

}  // namespace

// Both corners are inclusive; a rectangle with right < left or bottom < top draws nothing.
Canvas& Canvas::fill(int left, int top, int right, int bottom, std::uint8_t ch, std::uint8_t attr) {
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) put(cells, column, row, ch, attr);
    return *this;
}

Canvas& Canvas::frame(int left, int top, int right, int bottom, int style, std::uint8_t attr) {
    const FrameGlyphs& f = frame_glyphs(static_cast<std::uint8_t>(style));
    // The edge loops stop short of the corners, which have glyphs of their own and are put
    // separately below.
    for (int column = left + 1; column < right; ++column) {
        put(cells, column, top, f.top, attr);
        put(cells, column, bottom, f.bottom, attr);
    }
    for (int row = top + 1; row < bottom; ++row) {
        put(cells, left, row, f.side, attr);
        put(cells, right, row, f.side, attr);
    }
    put(cells, left, top, f.top_left, attr);
    put(cells, right, top, f.top_right, attr);
    put(cells, left, bottom, f.bottom_left, attr);
    put(cells, right, bottom, f.bottom_right, attr);
    return *this;
}

// There is no wrapping or clipping: the caller keeps the text within its row.
Canvas& Canvas::text(int column, int row, std::string_view text, std::uint8_t attr) {
    for (char c : text) put(cells, column++, row, static_cast<std::uint8_t>(c), attr);
    return *this;
}

Canvas& Canvas::desktop() {
    return fill(2, 2, 79, 24, ' ', desktop_text).frame(1, 1, 80, 25, 1, desktop_frame);
}

// Writes over the top frame row, so it must come after desktop(), which would redraw the frame
// across it.
Canvas& Canvas::title(std::string_view title_text) {
    return text(3, 1, std::string(" ").append(title_text).append(" "), desktop_frame);
}

Canvas& Canvas::hints(std::string_view hints_text) {
    // The help label takes columns 70 to 78 and is drawn last, so it covers the tail of hints
    // longer than 65 characters.
    return text(3, 25, std::string(" ").append(hints_text).append(" "), desktop_frame)
        .text(70, 25, " F1 help ", desktop_frame);
}

Canvas& Canvas::popup(int left, int top, int right, int bottom, std::uint8_t text_attr, int style,
                      std::uint8_t frame_attr) {
    return fill(left + 1, top + 1, right - 1, bottom - 1, ' ', text_attr)
        .frame(left, top, right, bottom, style, frame_attr);
}

::testing::AssertionResult same_screen(const Canvas& expected, const Snapshot& actual) {
    std::string differences;
    int count = 0;
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            std::size_t at = cell_offset(column, row);
            if (expected.cells[at] == actual.cells[at] &&
                expected.cells[at + 1] == actual.cells[at + 1])
                continue;
            // Only the first eight differences are spelled out, but counting goes on so that the
            // failure gives the full total.
            if (++count <= 8) {
                char line[96];
                std::snprintf(line, sizeof(line),
                              "  column %d row %d: expected %02X/%02X, found %02X/%02X\n", column,
                              row, expected.cells[at], expected.cells[at + 1], actual.cells[at],
                              actual.cells[at + 1]);
                differences += line;
            }
        }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " cells differ (character/attribute):\n"
                                         << differences << scenario::dump(actual);
}

ScreenCells user_screen() {
    ScreenCells cells{};
    for (std::size_t i = 0; i < cells.size(); i += 2) {
        // Characters cycle through 90 values from '!' to 'z' and attributes through 1 to 7. Cell
        // 90 is '!' again, but with attribute 7 instead of 1; a pair recurs only after 630 cells,
        // so no two rows are alike and a scrolled or partly restored screen shows up.
        cells[i] = static_cast<std::uint8_t>('!' + (i / 2) % 90);
        cells[i + 1] = static_cast<std::uint8_t>((i / 2) % 7 + 0x01);
    }
    return cells;
}

void run_from_user_screen() {
    // Cells, attribute and cursor must be in place before run_program(), since
    // user_screen_restored expects these same values at the end.
    screen_cells = user_screen();
    con_set_attribute(user_attribute);
    con_goto(user_cursor_column, user_cursor_row);
    run_program();
}

::testing::AssertionResult user_screen_restored(const Result& r) {
    // An unfinished run is reported first, ahead of any screen difference it may have caused.
    if (!r.ended) return ::testing::AssertionFailure() << "the program did not end";
    if (r.out_of_keys) return ::testing::AssertionFailure() << "the program wanted more keys";
    const TextState& s = r.final.state;
    if (r.final.cells != user_screen())
        return ::testing::AssertionFailure() << "screen not restored:\n" << scenario::dump(r.final);
    if (s.attribute != user_attribute)
        return ::testing::AssertionFailure() << "attribute " << int(s.attribute);
    if (s.mode != text_mode_colour80)
        return ::testing::AssertionFailure() << "mode " << int(s.mode);
    if (s.left != 1 || s.top != 1 || s.right != 80 || s.bottom != 25)
        return ::testing::AssertionFailure() << "window not the whole screen";
    if (s.cursor_column != user_cursor_column || s.cursor_row != user_cursor_row)
        return ::testing::AssertionFailure()
               << "cursor at " << int(s.cursor_column) << "," << int(s.cursor_row);
    return ::testing::AssertionSuccess();
}

Folder::Folder(std::initializer_list<std::pair<std::string, dumps::Bytes>> files) {
    // The members are initialised in declaration order before this body runs, so path already
    // names the new folder.
    for (const auto& [name, bytes] : files) scenario::write_file(path + "/" + name, bytes);
}

}  // namespace scenes
