// The checksums of the record read last into a patch store, in words for the
// screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dumpfile/patch_store.h"

// The patches of the record in `store` whose checksum is wrong,
// told in at most `width` characters: "checksum wrong: A3 B7" (each patch of
// a bank by its grid cell), "checksum wrong: 12 patches" where the cells
// would not fit, "checksum wrong" for a one-patch record; empty when every
// checksum is right.
std::string checksum_status(RecordKind kind, const PatchStore& store, std::size_t width);

// The checksum that slot `slot` of the record's kind holds, and the one its
// bytes give.
struct SlotChecksums {
    std::uint8_t stored = 0;
    std::uint8_t computed = 0;
    bool right() const { return stored == computed; }
};
SlotChecksums slot_checksums(RecordKind kind, const PatchStore& store, int slot);
// Whether the checksum of slot `slot` of the record's kind is right.
bool slot_checksum_right(RecordKind kind, const PatchStore& store, int slot);
