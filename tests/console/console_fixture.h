// The fixture of the console tests: every test starts from the console's
// power-on state with an empty window stack and the scripted keyboard, which
// records the screen at each wait for a key and counts the bells. Running out
// of keys fails the test and answers Enter, so a read never hangs.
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
#include "tests/support/scripted_keyboard.h"

namespace console_test {

using scenario::backspace;
using scenario::enter;
using scenario::esc;
using scenario::f1;
using scenario::Keys;
using scenario::keys_taken;
using scenario::left;
using scenario::tab;

// What the keyboard saw since the test began.
struct Script {
    int bells = 0;
    std::vector<ScreenCells> screens_at_wait;  // the cell store at each wait
};

inline Script script;

inline void record_wait() {
    script.screens_at_wait.push_back(screen_cells);
}

inline void fail_out_of_keys() {
    ADD_FAILURE() << "the code wanted a key after the last scripted key";
}

inline void count_bell() {
    ++script.bells;
}

inline const ConsoleDevice* scripted_device() {
    return scenario::scripted_keyboard();
}

inline void close_all_windows() {
    TextWindow* lowest = window_stack_top;
    while (lowest != nullptr && lowest->below != nullptr) lowest = lowest->below;
    close_window(lowest);
}

// Reading the console's screen now. Columns and rows from 1.
inline std::uint8_t char_at(int column, int row) {
    return scenario::char_at(screen_cells, column, row);
}

inline std::uint8_t attribute_at(int column, int row) {
    return scenario::attribute_at(screen_cells, column, row);
}

// `length` characters of screen row `row` from `column`.
inline std::string text_at(int column, int row, int length) {
    return scenario::text_at(screen_cells, column, row, length);
}

using scenario::text_at;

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
        scenario::attach_scripted_keyboard({}, {record_wait, fail_out_of_keys, count_bell});
    }
    void TearDown() override {
        EXPECT_EQ(scenario::takes_without_wait(), 0) << "a key was taken without waiting for it";
        close_all_windows();
        con_attach_device(nullptr);
    }
    static void keys(std::vector<KeyStroke> strokes) { scenario::script_keys(std::move(strokes)); }
    static void keys(const Keys& strokes) { keys(strokes.strokes); }
};

}  // namespace console_test
