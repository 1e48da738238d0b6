// The keyboard of the tests: it gives the keystrokes of a script one at a
// time and tells its owner of each blocking wait for a key, each bell, and a
// read after the last key. The console tests run it in the test process; the
// whole-program scenarios run it in a child process that reports to the test.
#pragma once

#include <cstddef>
#include <vector>

#include "console/device.h"

namespace scenario {

struct KeyboardEvents {
    void (*wait)();         // a blocking wait for a key, with keys left
    void (*out_of_keys)();  // the code wanted a key after the last one
    void (*bell)();
};

// Attaches to the console a keyboard that gives `strokes`. When out_of_keys
// returns, the read that ran out gets Enter (a take) or no key (a check), so
// that nothing waits forever.
void attach_scripted_keyboard(std::vector<KeyStroke> strokes, const KeyboardEvents& events);

// Gives the keyboard `strokes` in place of the keys still to come; what it
// counted stays.
void script_keys(std::vector<KeyStroke> strokes);

// The console device of the scripted keyboard, to attach again after a test
// has taken it away.
const ConsoleDevice* scripted_keyboard();

// Keys taken since the keyboard was attached.
std::size_t keys_taken();
// Keys taken with no blocking wait for a key just before them.
int takes_without_wait();

}  // namespace scenario
