// The 76-byte multi patch layout and the display value of each field.
// Section s is 0 to 7.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dumpfile/patch_store.h"

constexpr std::array<std::string_view, 12> note_names = {"C ", "C#", "D ", "D#", "E ", "F ",
                                                         "F#", "G ", "G#", "A ", "A#", "B "};
std::string_view section_output_name(int output);
std::string_view velocity_switch_name(int velocity_switch);

// Name text: the ten name bytes, cut at a zero byte.
std::string multi_name(const MultiRecord& r);
int multi_volume(const MultiRecord& r);                // byte 10, + 1
int single_assign(const MultiRecord& r, int s);        // byte 11+s bits 0-5
std::string single_assign_text(const MultiRecord& r, int s);  // "IA-1" .. "iD-8"
int zone_low(const MultiRecord& r, int s);             // byte 19+s signed
int zone_high(const MultiRecord& r, int s);            // byte 27+s signed
int poly(const MultiRecord& r, int s);                 // byte 35+s bits 0-3
int output(const MultiRecord& r, int s);               // byte 35+s bits 4-5
int receive_channel(const MultiRecord& r, int s);      // byte 43+s bits 0-3
int velocity_switch(const MultiRecord& r, int s);      // byte 43+s bits 4-5
int transpose(const MultiRecord& r, int s);            // byte 51+s signed, - 24
int tune(const MultiRecord& r, int s);                 // byte 59+s signed, - 50
int level(const MultiRecord& r, int s);                // byte 67+s signed
bool section_off(const MultiRecord& r, int s);         // poly is 1
// The five-character key cell of a note number: name in 3 columns, octave in 2.
std::string key_text(int note);
char section_summary_char(const MultiRecord& r, int s);
std::string section_summary(const MultiRecord& r);  // eight characters
