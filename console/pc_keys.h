// The PC keyboard's keys as the program knows them: the scan codes of the
// keys it names, and the keystrokes (character code and scan code) of the
// keys that are not just a typed character. One table for the whole
// program: the key decoder, the key readers and the tests' keyboards.
#pragma once

#include <cstdint>

#include "console/device.h"

constexpr std::uint8_t scan_esc = 0x01;
constexpr std::uint8_t scan_backspace = 0x0E;
constexpr std::uint8_t scan_tab = 0x0F;
constexpr std::uint8_t scan_enter = 0x1C;
constexpr std::uint8_t scan_space = 0x39;
constexpr std::uint8_t scan_f1 = 0x3B;  // F1 to F10 one after another
constexpr std::uint8_t scan_f2 = 0x3C;
constexpr std::uint8_t scan_f10 = 0x44;
constexpr std::uint8_t scan_home = 0x47;
constexpr std::uint8_t scan_up = 0x48;
constexpr std::uint8_t scan_page_up = 0x49;
constexpr std::uint8_t scan_left = 0x4B;
constexpr std::uint8_t scan_right = 0x4D;
constexpr std::uint8_t scan_end = 0x4F;
constexpr std::uint8_t scan_down = 0x50;
constexpr std::uint8_t scan_page_down = 0x51;
constexpr std::uint8_t scan_insert = 0x52;
constexpr std::uint8_t scan_delete = 0x53;
constexpr std::uint8_t scan_f11 = 0x85;
constexpr std::uint8_t scan_f12 = 0x86;

// Keys with a character code of their own.
constexpr KeyStroke enter_stroke{13, scan_enter};
constexpr KeyStroke esc_stroke{27, scan_esc};
constexpr KeyStroke backspace_stroke{8, scan_backspace};
constexpr KeyStroke tab_stroke{9, scan_tab};
constexpr KeyStroke space_stroke{32, scan_space};
// Keys without one.
constexpr KeyStroke shift_tab_stroke{0, scan_tab};
constexpr KeyStroke f1_stroke{0, scan_f1};
constexpr KeyStroke f2_stroke{0, scan_f2};
constexpr KeyStroke f10_stroke{0, scan_f10};
constexpr KeyStroke f11_stroke{0, scan_f11};
constexpr KeyStroke f12_stroke{0, scan_f12};
constexpr KeyStroke home_stroke{0, scan_home};
constexpr KeyStroke up_stroke{0, scan_up};
constexpr KeyStroke page_up_stroke{0, scan_page_up};
constexpr KeyStroke left_stroke{0, scan_left};
constexpr KeyStroke right_stroke{0, scan_right};
constexpr KeyStroke end_stroke{0, scan_end};
constexpr KeyStroke down_stroke{0, scan_down};
constexpr KeyStroke page_down_stroke{0, scan_page_down};
constexpr KeyStroke insert_stroke{0, scan_insert};
constexpr KeyStroke delete_stroke{0, scan_delete};
