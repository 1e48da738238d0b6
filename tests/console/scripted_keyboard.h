// A scripted keyboard for the console tests, and a fixture that starts every
// test from the console's power-on state with an empty window stack.
//
// Running out of keys fails the test and answers Enter, so a read never hangs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/device.h"
#include "console/screen.h"
#include "console/window.h"
#include "tests/support/scenario.h"

namespace console_test {

using scenario::backspace;
using scenario::enter;
using scenario::esc;
using scenario::f1;
using scenario::left;
using scenario::tab;

struct Script {
    std::vector<KeyStroke> keys;
    std::size_t next = 0;
    bool waited = false;         // key_waiting(true) since the last take
    int takes_without_wait = 0;  // keys taken with no blocking wait before them
    int bells = 0;
    std::vector<ScreenCells> screens_at_wait;  // the cell store at each wait
};

inline Script script;

inline bool scripted_key_waiting(bool wait) {
    if (wait) {
        script.waited = true;
        script.screens_at_wait.push_back(screen_cells);
    }
    if (script.next < script.keys.size()) return true;
    if (wait) ADD_FAILURE() << "the code waited for a key after the last scripted key";
    return false;
}

inline KeyStroke scripted_take_key() {
    if (!script.waited) ++script.takes_without_wait;
    script.waited = false;
    if (script.next >= script.keys.size()) {
        ADD_FAILURE() << "the code took a key after the last scripted key";
        return enter;
    }
    return script.keys[script.next++];
}

inline void scripted_bell() {
    ++script.bells;
}

inline const ConsoleDevice scripted_device{scripted_key_waiting, scripted_take_key, scripted_bell};

// Typed characters as keystrokes (scan codes do not matter to the console).
inline std::vector<KeyStroke> typed(const std::string& text) {
    std::vector<KeyStroke> keys;
    for (char c : text) keys.push_back(KeyStroke{static_cast<std::uint8_t>(c), 0});
    return keys;
}

inline void close_all_windows() {
    TextWindow* lowest = window_stack_top;
    while (lowest != nullptr && lowest->below != nullptr) lowest = lowest->below;
    close_window(lowest);
}

inline std::uint8_t char_at(int column, int row) {
    return screen_cells[cell_offset(column, row)];
}

inline std::uint8_t attribute_at(int column, int row) {
    return screen_cells[cell_offset(column, row) + 1];
}

// `length` characters of screen row `row` from `column`.
inline std::string text_at(int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(char_at(column + i, row));
    return text;
}

inline std::string text_at(const ScreenCells& cells, int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(cells[cell_offset(column + i, row)]);
    return text;
}

// Fills the whole store with a pattern that no console operation writes, so a
// test can see which cells were touched.
inline void fill_pattern() {
    for (std::size_t i = 0; i < screen_bytes; i += 2) {
        screen_cells[i] = static_cast<std::uint8_t>('a' + (i / 2) % 26);
        screen_cells[i + 1] = static_cast<std::uint8_t>(0x60 + (i / 2) % 7);
    }
}

inline TextState state() {
    TextState s{};
    con_get_state(&s);
    return s;
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        close_all_windows();
        con_reset();
        script = Script{};
        con_attach_device(&scripted_device);
    }
    void TearDown() override {
        EXPECT_EQ(script.takes_without_wait, 0) << "a key was taken without waiting for it";
        close_all_windows();
        con_attach_device(nullptr);
    }
    static void keys(std::vector<KeyStroke> strokes) {
        script.keys = std::move(strokes);
        script.next = 0;
    }
};

}  // namespace console_test
