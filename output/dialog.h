// The output destination dialog: Screen or Print, the device, sheets per page
// and the print file's name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The names of the device field; the first five are ports, opened by name
// (platform/devices.h), the last a print file.
constexpr std::array<std::string_view, 6> device_names = {"LPT1", "LPT2", "LPT3",
                                                          "COM1", "COM2", "File"};
constexpr int device_file = 5;

constexpr std::int16_t output_to_screen = 0;
constexpr std::int16_t output_to_print = 1;
constexpr std::int16_t output_cancelled = 27;

struct OutputState;
struct Stream;

// Asks where the sheets go: 0 screen, 1 print (out.stream open and
// out.per_page 1 or 2), 27 cancelled. The dump file being read is never
// opened as the print file.
std::int16_t choose_output(OutputState& out, const Stream* dump_stream);

// Asks a yes-or-no question in the message bar and waits for Y or N (Esc
// counts as N); every other key is ignored.
bool ask_yes_no(const char* question);
