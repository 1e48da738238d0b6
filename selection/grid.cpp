// The bank grid: slot n stands in column n / 8 (A to D) and row n % 8 + 1.
// The grid is written into the desktop's text area, whose column 1, row 1 is
// screen column 2, row 2; a name's ten cells start at text-area column
// (n / 8) * 14 + 10 of text-area row n % 8 + 2.
#include "selection/grid.h"

#include "console/console.h"
#include "console/keyboard.h"
#include "console/safe_text.h"
#include "console/window.h"
#include "dumpfile/layout.h"
#include "ui/desktop.h"
#include "ui/help.h"
#include "ui/status_rows.h"

namespace {

constexpr int grid_columns = 4;
constexpr int grid_rows = 8;
constexpr int column_width = 14;

// Puts the cursor on the first character of the slot's name field.
void goto_slot(int slot) {
    con_goto((slot / grid_rows) * column_width + 10, slot % grid_rows + 2);
}

}  // namespace

namespace {

// The grid's lines, each handed to `line_end` once its text is in `out`, a
// name appended by `append_name` after the blanks that right-align it.
template <typename AppendName, typename LineEnd>
void grid_text(std::string& out, RecordKind kind, const PatchStore& store, AppendName append_name,
               LineEnd line_end) {
    for (const char letter : {'A', 'B', 'C', 'D'}) {
        out.append(column_width - 1, ' ');
        out += letter;
    }
    line_end();
    for (int row = 0; row < grid_rows; ++row) {
        // The row's number in three columns and two blanks: rows are 1 to 8.
        out += "  ";
        out += static_cast<char>('1' + row);
        out += "  ";
        for (int column = 0; column < grid_columns; ++column) {
            const int slot = column * grid_rows + row;
            const std::string_view name = is_multi_kind(kind)
                                              ? patch_name_view(store.multis[slot])
                                              : patch_name_view(store.singles[slot]);
            out.append(column_width - name.size(), ' ');
            append_name(out, name);
        }
        line_end();
    }
}

}  // namespace

std::vector<std::string> bank_grid_lines(RecordKind kind, const PatchStore& store) {
    std::vector<std::string> lines;
    std::string line;
    grid_text(
        line, kind, store, [](std::string& out, std::string_view name) { out += name; },
        [&] {
            lines.push_back(line);
            line.clear();
        });
    return lines;
}

void append_bank_grid_text(std::string& out, RecordKind kind, const PatchStore& store) {
    grid_text(out, kind, store, append_glyphs, [&] { out += '\n'; });
}

// Name bytes go to the console as they stand: a control code among them acts
// as it does in any console write.
void show_bank_grid(RecordKind kind, const PatchStore& store) {
    con_clear();
    for (const std::string& line : bank_grid_lines(kind, store)) {
        con_write(line.c_str());
        con_write("\r\n");
    }
}

void select_patches(SelectionFlags& flags) {
    std::int16_t slot = 0;
    // Learned from the screen when the first name is marked; all flags are 0
    // on entry, so no name is unmarked before then.
    std::uint8_t unselected_attribute = 0;
    show_key_hints("Space mark  F10/* all  Enter print  Esc quit");
    goto_slot(slot);
    for (;;) {
        std::int16_t key = read_key();
        switch (key) {
            case key_f1:
                show_help(HelpTopic::bank_grid);
                break;
            case key_enter:
                return;
            case key_esc:
                show_message("Patch printing aborted");
                end_program();
            case key_space:
                flags[slot] = flags[slot] == 0 ? 1 : 0;
                if (flags[slot] != 0)
                    unselected_attribute = mark_cell(slot, selected_attribute);
                else
                    mark_cell(slot, unselected_attribute);
                break;
            // F10 is taken by many terminals for their menu: * and Ctrl-A
            // mark every name too.
            case key_f10:
            case key_star:
            case key_ctrl_a:
                for (std::int16_t each = 0; each < slot_count; ++each) {
                    bool was_selected = flags[each] != 0;
                    flags[each] = 1;
                    std::uint8_t before = mark_cell(each, selected_attribute);
                    if (!was_selected) unselected_attribute = before;
                }
                slot = 0;
                break;
            case key_up:
                slot = slot == 0 ? 31 : slot - 1;
                break;
            case key_down:
                slot = slot == 31 ? 0 : slot + 1;
                break;
            case key_left:
                slot = slot >= 8 ? slot - 8 : slot + 24;
                break;
            case key_right:
                slot = slot <= 23 ? slot + 8 : slot - 24;
                break;
            default:
                break;
        }
        goto_slot(slot);
    }
}

std::uint8_t mark_cell(std::int16_t slot, std::uint8_t attribute) {
    // Screen coordinates of the cells where a full ten-character name stands.
    int x = (slot / grid_rows) * column_width + 11;
    int y = slot % grid_rows + 3;
    std::uint8_t cells[patch_name_length * 2];
    con_save_cells(x, y, x + patch_name_length - 1, y, cells);
    std::uint8_t before = cells[1];
    for (int i = 0; i < patch_name_length; ++i) cells[i * 2 + 1] = attribute;
    con_restore_cells(x, y, x + patch_name_length - 1, y, cells);
    return before;
}
