/*
 * Defines the screen's one store, zero-filled before any code runs.
 */
#include "console/screen.h"

ScreenCells screen_cells{};
