// The bank grid: the 32 names of a bank in four columns (A to D) of eight rows,
// and the keyboard selection of patches in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dumpfile/patch_store.h"

constexpr std::uint8_t selected_attribute = 0x78;  // dark grey on light grey

// The grid of the bank's names, formatted once into its nine lines: the
// heading with the letters A to D at the right end of 14-column fields, then
// grid rows 1 to 8, each its number in three columns, two blanks and the four
// names of the row right-aligned in 14-column fields. A name is the slot's
// ten name bytes as they stand, cut at a zero byte. MultiBank takes the multi
// slots, any other kind the single slots. The screen writer below and the
// text list of vellumtone-sheets write these lines.
std::vector<std::string> bank_grid_lines(RecordKind kind, const PatchStore& store);
// The same nine lines appended to `out`, each ended with a line feed, every
// byte of a name outside printable ASCII as its glyph (console/safe_text.h).
void append_bank_grid_text(std::string& out, RecordKind kind, const PatchStore& store);
// Clears the current window and draws the grid of the bank's names.
void show_bank_grid(RecordKind kind, const PatchStore& store);
// Lets the user mark patches in `flags`, all 0 on entry; returns on Enter,
// ends the program on Esc.
void select_patches(SelectionFlags& flags);
// Paints the ten cells of the slot's name; returns the attribute the first
// of them had.
std::uint8_t mark_cell(std::int16_t slot, std::uint8_t attribute);
