// The desktop: the framed window that fills the screen while the program
// runs, over the user's screen, which is saved when it opens and put back
// when the program ends.
#pragma once

#include "console/console.h"
#include "console/screen.h"

struct TextWindow;

struct ScreenState {
    TextState state;
    ScreenCells screen;
};

// The user's screen and text state as they were before the desktop opened.
extern ScreenState screen_state;
// The desktop window; null before it opens.
extern TextWindow* desktop_window;

// Saves the user's screen, sets the program's text mode and opens the
// desktop over the whole screen.
void desktop_open();
// Puts the user's screen back, closes every stream and ends the process.
[[noreturn]] void end_program();
