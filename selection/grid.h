// The bank grid: the 32 names of a bank in four columns (A to D) of eight rows,
// and the keyboard selection of patches in it.
#pragma once

#include <cstdint>

#include "dumpfile/patch_store.h"

constexpr std::uint8_t selected_attribute = 0x78;  // dark grey on light grey

// Clears the current window and draws the grid of the bank's names.
void show_bank_grid(RecordKind kind);
// Lets the user mark patches; returns on Enter, ends the program on Esc.
void select_patches();
// Paints the ten cells of the slot's name; returns the attribute the first
// of them had.
std::uint8_t mark_cell(std::int16_t slot, std::uint8_t attribute);
