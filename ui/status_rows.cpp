#include "ui/status_rows.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/screen.h"
#include "console/utf8.h"
#include "console/window.h"
#include "ui/desktop.h"

namespace {

constexpr std::uint8_t frame_attribute = 0x10;  // the desktop frame's black on blue
constexpr std::uint8_t single_frame = 1;
constexpr int text_column = 3;  // after the corner and one frame cell
constexpr std::string_view help_hint = " F1 help ";
constexpr int help_column = screen_columns - 1 - static_cast<int>(help_hint.size());

std::string hints;
std::string title_file;
int title_record = 0;
int title_records = 0;
std::string title_status;

// Writes screen codes into the frame row from `column` on.
void put_codes(int row, int column, std::string_view codes) {
    for (char code : codes)
        screen_put(column++, row, {static_cast<std::uint8_t>(code), frame_attribute});
}

// The plain frame edge of the row, corners included.
void plain_row(int row) {
    const FrameGlyphs& glyphs = frame_glyphs(single_frame);
    const bool top = row == 1;
    std::string codes(screen_columns, static_cast<char>(top ? glyphs.top : glyphs.bottom));
    codes.front() = static_cast<char>(top ? glyphs.top_left : glyphs.bottom_left);
    codes.back() = static_cast<char>(top ? glyphs.top_right : glyphs.bottom_right);
    put_codes(row, 1, codes);
}

void draw_bottom() {
    if (desktop_window == nullptr) return;
    plain_row(screen_rows);
    if (hints.empty()) return;
    // The hints run up to one frame cell before "F1 help".
    const std::size_t room = static_cast<std::size_t>(help_column - text_column - 3);
    std::string codes = hints.substr(0, room);
    put_codes(screen_rows, text_column, " " + codes + " ");
    put_codes(screen_rows, help_column, help_hint);
}

void draw_top() {
    if (desktop_window == nullptr) return;
    plain_row(1);
    if (title_file.empty()) return;
    std::string record = "  record " + std::to_string(title_record);
    if (title_records > 0) record += " of " + std::to_string(title_records);
    if (!title_status.empty()) record += "  " + glyph_codes(title_status);
    const std::size_t room = static_cast<std::size_t>(screen_columns - text_column - 3);
    std::string name = glyph_codes(title_file);
    // Cut to fit: the name loses its start first, then the rest its end.
    if (name.size() + record.size() > room) {
        const std::size_t keep = record.size() + 3 < room ? room - record.size() - 3 : 0;
        name = "..." + name.substr(name.size() - std::min(keep, name.size()));
    }
    std::string codes = (name + record).substr(0, room);
    put_codes(1, text_column, " " + codes + " ");
}

}  // namespace

void show_key_hints(std::string_view text) {
    hints = std::string(text);
    draw_bottom();
}

std::string current_key_hints() {
    return hints;
}

void show_record_title(std::string_view file, int record, int records) {
    title_file = std::string(file);
    title_record = record;
    title_records = records;
    title_status.clear();
    draw_top();
}

void show_record_status(std::string_view status) {
    title_status = std::string(status);
    draw_top();
}
