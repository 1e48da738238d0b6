// Patches as JSON: one object per patch, every decoded field under its
// program name with its display value, the offset of its byte in the patch
// and the byte as stored.
#pragma once

#include <string>
#include <string_view>

#include "batch/patches.h"
#include "dumpfile/patch_store.h"

// Where a patch came from: the file, the record's number in it (from 1), its
// kind, and its place in the K1: the slot (0 to 31) and the group.
struct PatchPlace {
    std::string_view file;
    int record;
    RecordKind kind;
    int slot;
    PatchGroup group;
};

std::string_view record_kind_name(RecordKind kind);

// Appends one object, without a line end.
void append_single_json(std::string& out, const PatchPlace& place, const SingleRecord& r);
// With `singles`, the name of each section's single where it is known, as
// "single_name" beside its single_assign.
void append_multi_json(std::string& out, const PatchPlace& place, const MultiRecord& r,
                       const SectionSingles* singles = nullptr);

// A JSON string of bytes taken as UTF-8: a byte that is not part of a valid
// sequence becomes U+FFFD. For file names.
void append_json_utf8(std::string& out, std::string_view bytes);
// A JSON string of a patch name: printable ASCII as it stands, control bytes
// as \u00XX, bytes 128 to 255 as their code page 437 glyphs.
void append_json_name(std::string& out, std::string_view bytes);
