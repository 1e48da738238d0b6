// The desktop: the framed window that fills the screen while the program
// runs, over the user's screen, which is saved when it opens and put back
// when the program ends.
#pragma once

struct TextWindow;

// The desktop window; null before it opens.
extern TextWindow* desktop_window;

// Saves the user's screen, sets the program's text mode and opens the
// desktop over the whole screen.
void desktop_open();
// Puts the user's screen back, closes every stream and ends the process.
[[noreturn]] void end_program();
