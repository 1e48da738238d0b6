// The two worked examples of the sheets, shared by the tests of the sheet
// text, the output run, the whole program and vellumtone-sheets: the single
// patch Demo Brass and the sheet lines of it and of the multi patch Multi
// Demo, written out by hand, trailing blanks included.
#pragma once

#include <string>
#include <vector>

#include "dumpfile/patch_store.h"

namespace worked_examples {

// Demo Brass: volume 79, four sources, AM 1->2, S3 muted. S3's bytes are 99
// (its flags 0x7F), values that would show if the muted source were looked at.
SingleRecord demo_brass();

// The 21 lines of the Demo Brass sheet.
const std::vector<std::string>& demo_brass_sheet();

// The 16 lines of the Multi Demo sheet, its closing empty line included:
// sections 0 and 1 on, each row ending in the blanks of the six that are off.
const std::vector<std::string>& multi_demo_sheet();

// A sheet as it reaches a print file: three empty lines, then every line with
// a carriage return and a line feed. What the paging writes after it (a form
// feed or five line feeds) is not included.
std::string printed(const std::vector<std::string>& lines);

}  // namespace worked_examples
