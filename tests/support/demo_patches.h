// The demo patches: the single Demo Brass and the multi Multi Demo, and the
// lines of their sheets, written out by hand, trailing blanks included. The
// tests of the sheet text, the output run, the whole program and
// vellumtone-sheets share them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dumpfile/patch_store.h"

namespace demo_patches {

// Demo Brass: volume 79, four sources, AM 1->2, S3 muted. S3's bytes are
// `muted_fill` (its flags 0x7F), values that would show if the muted source
// were looked at. The checksum is right.
SingleRecord demo_brass(std::uint8_t muted_fill = 99);

// The 21 lines of the Demo Brass sheet.
const std::vector<std::string>& demo_brass_sheet();

// One section of a multi as the record stores it: its byte in each of the
// eight per-section arrays.
struct MultiSection {
    std::uint8_t single_assign, zone_low, zone_high, poly_output, channel_velocity, transpose, tune,
        level;
};
void set_section(MultiRecord& r, int section, const MultiSection& bytes);

// A section that is off (poly 1), its other bytes set so that they would show
// if they were looked at.
constexpr MultiSection off_section = {0x2D, 60, 72, 0x21, 0x4A, 30, 60, 99};

// Multi Demo: volume 79, sections 0 and 1 on as its sheet shows them, 2 to 7
// off, each holding `off` (whose poly byte must keep them off).
MultiRecord multi_demo(const MultiSection& off = off_section);

// The 16 lines of the Multi Demo sheet, its closing empty line included:
// sections 0 and 1 on, each row ending in the blanks of the six that are off.
const std::vector<std::string>& multi_demo_sheet();

// A sheet as it reaches a print file: three empty lines, then every line with
// a carriage return and a line feed. What the paging writes after it (a form
// feed or five line feeds) is not included.
std::string printed(const std::vector<std::string>& lines);

}  // namespace demo_patches
