/*
 * Shows a framed help window centred on an 80 by 25 screen and waits for one key before closing
 * it. The topic picks a title and its key lines from a fixed table, and the window's height
 * follows from how many lines there are. Below them come the keys common to every screen, then a
 * closing note.
 */
#include "ui/help.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/window.h"

namespace {

constexpr std::uint16_t help_attribute = 0x70;        // black on light grey
constexpr std::uint16_t help_frame_attribute = 0x70;  // the same
constexpr std::uint8_t double_frame = 2;
// Leaves 64 columns inside the frame; text starts in column 2, so a line can have at most 63
// characters.
constexpr int width = 66;  // the window, frame included

struct HelpText {
    std::string_view title;
    // The views own no text; they stay valid because they point at string literals.
    std::vector<std::string_view> lines;
};

// The topic's number is the index, unchecked, so the entries must stand in the order of HelpTopic,
// and a new topic needs its entry here and a larger array size. The table is built on the first
// call and lives on, so the returned reference stays valid.
const HelpText& text_of(HelpTopic topic) {
    static const std::array<HelpText, 6> texts = {{
        {"Keys of the file prompt",
         {"Enter            open the file; an empty name quits",
          "Tab              complete the name; twice: list the matches",
          "Left, Right      move in the name", "Home, Ctrl-A     to the start",
          "End, Ctrl-E      to the end", "Backspace        delete the character before the cursor",
          "Delete           delete the character at the cursor",
          "Ctrl-K           delete to the end", "Ctrl-U           delete to the start",
          "Ctrl-W           delete the word or folder before the cursor",
          "Esc              clear the name", "~/               stands for your home folder",
          "F2               receive a dump from the instrument over MIDI"}},
        {"Keys of the bank grid",
         {"Arrows           move from name to name", "Space            mark the name, or unmark it",
          "F10, *, Ctrl-A   mark every name", "Enter            show or print the marked patches",
          "Esc              quit the program"}},
        {"Keys of the output dialog",
         {"Space            change the field's value", "1, 2             sheets per printed page",
          "Enter, Down      next field", "Up               previous field",
          "Esc              cancel (Output, Device, Per page)",
          "File name        the keys of the file prompt, Up back"}},
        {"Keys of a sheet on the screen",
         {"any key          the next sheet, or go on",
          "Esc              skip the remaining sheets and quit"}},
        {"Keys of the list of names",
         {"Arrows, Tab      move from name to name", "Enter            take the name",
          "Esc              close the list"}},
        {"Keys of the receive from the instrument",
         {"Space            change the field's value", "Up, Down         previous, next field",
          "Enter            receive; the dump is saved as k1-DATE-TIME.syx",
          "Esc              cancel, also while the dump comes"}},
    }};
    return texts[static_cast<std::size_t>(topic)];
}

// The keys that every screen answers, below each screen's own.
constexpr std::array<std::string_view, 2> keys_everywhere = {
    "Ctrl-L           draw the screen again", "Ctrl-C, Ctrl-Z   quit; suspend (fg brings it back)"};

}  // namespace

void show_help(HelpTopic topic) {
    const HelpText& help = text_of(topic);
    // The title, a blank line, the screen's keys, those of every screen, a
    // blank line, the closing note.
    const int rows = static_cast<int>(help.lines.size() + keys_everywhere.size()) + 4;
    // Centres the rows plus two for the frame. The file prompt has 13 lines, so rows is 19, top is
    // 3 and the bottom edge falls on 23. More than 17 lines for a topic would no longer fit in 25
    // rows.
    const int top = (25 - rows - 2) / 2 + 1;
    const int left = (80 - width) / 2 + 1;
    TextWindow* window = open_window(
        static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
        static_cast<std::int16_t>(left + width - 1), static_cast<std::int16_t>(top + rows + 1), 1,
        help_attribute, double_frame, help_frame_attribute);
    con_goto(2, 1);
    con_write_bytes(help.title.data(), help.title.size());
    // Row 2 stays blank under the title; the count runs on through both loops, so the common keys
    // follow directly.
    int row = 3;
    for (std::string_view line : help.lines) {
        con_goto(2, row++);
        con_write_bytes(line.data(), line.size());
    }
    for (std::string_view line : keys_everywhere) {
        con_goto(2, row++);
        con_write_bytes(line.data(), line.size());
    }
    // The last row inside the frame, one blank row below the common keys.
    con_goto(2, rows);
    con_write("Any key closes this window.");
    // The key is taken whole: a key without a character leaves nothing
    // behind for the screen below.
    if (con_read_key() == 0) con_drop_pending_scan();
    close_window(window);
}
