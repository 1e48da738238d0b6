// The output destination dialog: Screen or Print, the device, sheets per page
// and the print file's name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

constexpr std::array<std::string_view, 6> device_names = {"LPT1", "LPT2", "LPT3",
                                                          "COM1", "COM2", "File"};
constexpr int device_file = 5;

// The system device behind a device name of index 0 to 4 (LPT1 to LPT3 are
// /dev/lp0 to /dev/lp2, COM1 and COM2 /dev/ttyS0 and /dev/ttyS1); null for
// any other index.
const char* device_path(int index);
// Points a device name at another path (tests: a pseudo-terminal, a missing
// path). The text must outlive its use; an index outside 0 to 4 is ignored.
void set_device_path(int index, const char* path);

constexpr std::int16_t output_to_screen = 0;
constexpr std::int16_t output_to_print = 1;
constexpr std::int16_t output_cancelled = 27;

// Asks where the sheets go: 0 screen, 1 print (output_state.stream open and
// per_page 1 or 2), 27 cancelled.
std::int16_t choose_output();
