// The commands of vellumtone-sheets that write dump files: a bank built from
// the patches of many files (--build), a copy with new heads (--retarget) or
// new names (--rename, --names), and the multi bank whose sections follow
// their singles to their new places (--multis). Each writes beside its
// target and renames, as --fix-checksums does, and never over an input.
#pragma once

#include <string>
#include <vector>

#include "batch/options.h"
#include "batch/patches.h"

// A patch or patches of a file named on the command line: FILE (all its
// patches), FILE:SLOT or FILE:SLOT-SLOT (of its first bank), FILE:N:SLOT
// and FILE:N:SLOT-SLOT (of its record N), each of them followed by =SLOT to
// put the first patch there. A name that is a file is a file, colons and
// equals signs or not.
struct PatchSource {
    std::string file;
    int record = 0;  // 0: the first bank
    int first = -1;  // -1: every patch of the file
    int last = -1;
    int place = -1;  // -1: the next free slot
};
PatchSource patch_source(const std::string& arg, bool placed);

int retarget_copy(const BatchOptions& options, const FileReporter& reporter);
int rename_copy(const BatchOptions& options, const FileReporter& reporter);
int build_bank(const BatchOptions& options, const FileReporter& reporter);
