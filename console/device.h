// What the console needs of the machine beneath it: a keyboard that can say
// whether a key is waiting without taking it, a way to take the key, and a
// bell. The terminal backend provides one; tests provide scripted ones. The
// console holds the one attached (console/console.cpp).
#pragma once

#include <cstdint>

// One keystroke as the PC keyboard gives it: the character code (0 for a key
// without one, such as a cursor or function key) and the PC scan code; and,
// for a typed character, the Unicode character the user typed (0 when not
// known), which a character outside the PC's set keeps although its
// character code cannot.
struct KeyStroke {
    std::uint8_t character;
    std::uint8_t scan;
    char32_t typed = 0;
};

struct ConsoleDevice {
    // Is a key waiting? The key stays waiting. With `wait` set, the device
    // first shows the screen, then blocks (without spinning) until one is.
    bool (*key_waiting)(bool wait);
    // Takes the waiting key, waiting for one first if there is none.
    KeyStroke (*take_key)();
    // Sounds the bell.
    void (*bell)();
    // Shows the screen as it now is without waiting for a key (a notice
    // during a long task); null where there is nothing to show it on.
    void (*show)();
};

// The device the console reads keys from and rings; null means none (reads
// then return Enter, so nothing can wait forever).
void con_attach_device(const ConsoleDevice* device);
const ConsoleDevice* con_device();
