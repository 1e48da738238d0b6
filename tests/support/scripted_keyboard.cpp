/*
 * Plays a list of keystrokes to the console through the functions of a ConsoleDevice. They share
 * one set of variables, so a process has one script at a time, and attaching resets that state
 * before the console gets the device. Waiting only looks at the next key; taking moves past it.
 */
#include "tests/support/scripted_keyboard.h"

#include <utility>

#include "console/pc_keys.h"

namespace scenario {

namespace {

std::vector<KeyStroke> strokes;
KeyboardEvents events{};
std::size_t next_key = 0;
bool waited = false;  // a blocking wait since the last take
int unwaited_takes = 0;

bool scripted_key_waiting(bool wait) {
    if (next_key < strokes.size()) {
        if (wait) {
            waited = true;
            if (events.wait != nullptr) events.wait();
        }
        return true;
    }
    if (wait && events.out_of_keys != nullptr) events.out_of_keys();
    return false;
}

KeyStroke scripted_take_key() {
    // A wait covers one take: wait, take, take adds 1 to the count.
    if (!waited) ++unwaited_takes;
    waited = false;
    if (next_key >= strokes.size()) {
        if (events.out_of_keys != nullptr) events.out_of_keys();
        return enter_stroke;
    }
    return strokes[next_key++];
}

void scripted_bell() {
    if (events.bell != nullptr) events.bell();
}

const ConsoleDevice device = {scripted_key_waiting, scripted_take_key, scripted_bell, nullptr};

}  // namespace

void attach_scripted_keyboard(std::vector<KeyStroke> keys, const KeyboardEvents& on) {
    strokes = std::move(keys);
    events = on;
    next_key = 0;
    waited = false;
    unwaited_takes = 0;
    con_attach_device(&device);
}

// Keys taken count from 0 again, while the handlers and unwaited_takes carry over.
void script_keys(std::vector<KeyStroke> keys) {
    strokes = std::move(keys);
    next_key = 0;
}

const ConsoleDevice* scripted_keyboard() {
    return &device;
}

std::size_t keys_taken() {
    return next_key;
}

int takes_without_wait() {
    return unwaited_takes;
}

}  // namespace scenario
