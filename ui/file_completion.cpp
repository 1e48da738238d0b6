#include "ui/file_completion.h"

#include <algorithm>
#include <cstdint>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/utf8.h"
#include "console/window.h"
#include "ui/help.h"
#include "ui/status_rows.h"

namespace {

constexpr std::uint16_t list_attribute = 0x40;        // black on red, as the pop-ups
constexpr std::uint16_t list_frame_attribute = 0x04;  // red on black
constexpr std::uint8_t current_attribute = 0x78;      // as a marked name
constexpr std::uint8_t single_frame = 1;

// What all the names share at their start, in whole characters.
std::string common_start(const std::vector<FolderEntry>& matches) {
    std::u32string shared = utf8_decode(matches.front().name);
    for (const FolderEntry& entry : matches) {
        const std::u32string name = utf8_decode(entry.name);
        std::size_t same = 0;
        while (same < shared.size() && same < name.size() && shared[same] == name[same]) ++same;
        shared.resize(same);
    }
    return utf8_encode(shared);
}

std::string shown_name(const FolderEntry& entry) {
    return entry.name + (entry.folder ? "/" : "");
}

void ring() {
    con_write("\a");
}

}  // namespace

std::string expand_home(const std::string& name) {
    if (name != "~" && name.rfind("~/", 0) != 0) return name;
    const std::string home = home_folder();
    if (home.empty()) return name;
    return home + name.substr(1);
}

Completion complete_file_name(const std::string& typed) {
    Completion result;
    result.completed = typed;
    if (typed == "~") {
        // The home folder itself, as bash gives it.
        result.matches.push_back({"~", true});
        result.completed = "~/";
        return result;
    }
    const std::size_t slash = typed.rfind('/');
    result.folder_part = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
    const std::string start = typed.substr(result.folder_part.size());
    const std::string folder = result.folder_part.empty() ? "." : expand_home(result.folder_part);

    std::vector<FolderEntry> entries;
    if (!folder_entries(folder, entries)) return result;
    const bool hidden = !start.empty() && start[0] == '.';
    for (FolderEntry& entry : entries) {
        if (entry.name.rfind(start, 0) != 0) continue;
        if (!hidden && entry.name[0] == '.') continue;
        result.matches.push_back(std::move(entry));
    }
    std::sort(result.matches.begin(), result.matches.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    if (result.matches.size() == 1)
        result.completed = result.folder_part + shown_name(result.matches.front());
    else if (!result.matches.empty())
        result.completed = result.folder_part + common_start(result.matches);
    // What is shared may be shorter than the typed start only for names
    // that are not UTF-8; the typed text is kept then.
    if (result.completed.size() < typed.size()) result.completed = typed;
    return result;
}

bool complete_at_tab(std::string& before, bool again) {
    const Completion completion = complete_file_name(before);
    if (completion.matches.empty()) {
        ring();
        return false;
    }
    if (completion.completed != before) {
        before = completion.completed;
        return true;
    }
    if (completion.matches.size() == 1) return false;  // complete already
    if (!again) {
        ring();
        return false;
    }
    std::vector<std::string> names;
    for (const FolderEntry& entry : completion.matches) names.push_back(shown_name(entry));
    const int taken = pick_from_list(names);
    if (taken < 0) return false;
    before = completion.folder_part + names[static_cast<std::size_t>(taken)];
    return true;
}

// The window stands below the window on top (the prompt or the dialog)
// where there is room for it, else above it; it never covers the desktop's
// frame rows. Names are laid out row by row in columns as wide as the
// longest name; when there are more rows than fit, the view scrolls.
int pick_from_list(const std::vector<std::string>& names) {
    if (names.empty()) return -1;
    // The rows of the window on top, which the list keeps clear of.
    int over_top = 1;
    int over_bottom = 1;
    if (const TextWindow* top = top_window(); top != nullptr && top->below != nullptr) {
        over_top = top->state.top;
        over_bottom = top->state.bottom;
    }
    // Two columns clear of the screen's edge on either side.
    const int left = 3;
    const int right = screen_columns + 1 - left;
    const int inner_width = right - left - 1;
    std::size_t longest = 1;
    for (const std::string& name : names) longest = std::max(longest, utf8_decode(name).size());
    const int column_width = std::min<int>(static_cast<int>(longest) + 2, inner_width);
    const int columns = std::max(1, inner_width / column_width);
    const int count = static_cast<int>(names.size());
    const int rows_needed = (count + columns - 1) / columns;

    const int room_below = 24 - over_bottom;  // rows over_bottom + 1 to 24
    const int room_above = over_top - 2;      // rows 2 to over_top - 1
    const bool below =
        room_below >= 3 && (room_below >= room_above || room_below >= rows_needed + 2);
    const int room = below ? room_below : room_above;
    if (room < 3) return -1;
    const int shown_rows = std::min(rows_needed, room - 2);
    const int top_row = below ? over_bottom + 1 : over_top - shown_rows - 2;
    const int bottom_row = top_row + shown_rows + 1;

    const std::string hints_before = current_key_hints();
    show_key_hints("Arrows move  Enter take  Esc close");
    TextWindow* window = open_window(left, static_cast<std::int16_t>(top_row), right,
                                     static_cast<std::int16_t>(bottom_row), 1, list_attribute,
                                     single_frame, list_frame_attribute);
    TextState area{};
    con_get_state(&area);
    int current = 0;
    int first_row = 0;  // the first row of names in view
    int result = -1;
    for (;;) {
        const int current_row = current / columns;
        if (current_row < first_row) first_row = current_row;
        if (current_row >= first_row + shown_rows) first_row = current_row - shown_rows + 1;
        con_clear();
        for (int row = 0; row < shown_rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const int index = (first_row + row) * columns + column;
                if (index >= count) break;
                std::string cells = glyph_codes(names[static_cast<std::size_t>(index)]);
                cells.resize(static_cast<std::size_t>(column_width - 1), ' ');
                const std::uint8_t attribute = index == current
                                                   ? current_attribute
                                                   : static_cast<std::uint8_t>(list_attribute);
                const int x = area.left + column * column_width;
                for (std::size_t i = 0; i < cells.size(); ++i)
                    screen_put(x + static_cast<int>(i), area.top + row,
                               {static_cast<std::uint8_t>(cells[i]), attribute});
            }
        }
        con_goto((current % columns) * column_width + 1, current_row - first_row + 1);
        const std::int16_t key = read_key();
        if (key == key_f1) show_help(HelpTopic::name_list);
        if (key == key_enter) {
            result = current;
            break;
        }
        if (key == key_esc) break;
        if (key == key_right || key == 9) current = std::min(current + 1, count - 1);
        if (key == key_left) current = std::max(current - 1, 0);
        if (key == key_down && current + columns < count) current += columns;
        if (key == key_up && current - columns >= 0) current -= columns;
    }
    close_window(window);
    show_key_hints(hints_before);
    return result;
}
