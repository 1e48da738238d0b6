// The checksums of the record read last, in words for the screen.
#pragma once

#include <cstddef>
#include <string>

#include "dumpfile/patch_store.h"

// The patches of the record in the patch store whose checksum is wrong,
// told in at most `width` characters: "checksum wrong: A3 B7" (each patch of
// a bank by its grid cell), "checksum wrong: 12 patches" where the cells
// would not fit, "checksum wrong" for a one-patch record; empty when every
// checksum is right.
std::string checksum_status(RecordKind kind, std::size_t width);

// Whether the checksum of slot `slot` of the record's kind is right.
bool slot_checksum_right(RecordKind kind, int slot);
